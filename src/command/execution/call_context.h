#pragma once

#include <functional>
#include <string>
#include <vector>

#include "command/execution/context.h"
#include "command/execution/parameter_value.h"
#include "command/metadata.h"
#include "storage/configuration/configuration.h"
#include "storage/configuration/records.h"
#include "support/usererr/usererr.h"

namespace zorv::command {

// The server's answer to "which global account holds these nodes": the
// backend status, the body (a node hierarchy for status 200) and the error
// of a request that failed.
struct GlobalAccountForNodesAnswer {
  int Status = 0;
  std::string Body;
  usererr::MaybeError Error;
};
using GlobalAccountForNodes = std::function<GlobalAccountForNodesAnswer(
    const std::vector<configuration::NodeIdentifier>& nodes)>;

// The context of a server command: the target, adjusted to the global
// account and directories of the nodes the user typed.
class commandCallContext : public Context {
 public:
  std::string Subdomain() const override { return globalAccount; }
  std::string Directory() const override { return directory; }
  std::string Subaccount() const override { return subaccount; }
  std::string AuthorizingDirectory() const override { return authorizingDirectory; }

  // Takes the value when the field is empty; a different value clears the
  // field and marks it conflicting; a conflicting field stays empty.
  void addDirectory(const std::string& value);
  void addAuthorizingDirectory(const std::string& value);
  // Fills the directory fields from the paths to the typed nodes.
  void fillIn(const configuration::NodeHierarchy& hierarchy);
  // Takes the target's values where nothing else was found.
  void mergeTarget(const Context& target);

  std::string globalAccount;
  std::string authorizingDirectory;
  bool conflictingAuthorizingDirectory = false;
  std::vector<std::string> fixedDirectorySet;
  std::string directory;
  bool conflictingDirectory = false;
  std::vector<std::string> fixedSubaccountSet;
  std::string subaccount;
  std::string fixedGlobalAccount;
};

// One value given by the user in this call, in reading order.
struct CallValue {
  const Parameter* parameter;
  const ParameterValue* value;
};

// Builds the call context from the values given by the call, the stored
// target and, when the user named other directories or subaccounts, the
// server's hierarchy of their global account. Failures are only traced.
commandCallContext BuildCallContext(const std::vector<CallValue>& givenValues,
                                    const configuration::Reader& configuration,
                                    const GlobalAccountForNodes& globalAccountForNodes);

}  // namespace zorv::command
