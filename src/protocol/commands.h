#pragma once

#include <map>
#include <string>
#include <vector>

#include "protocol/frame.h"

namespace zorv::protocol {

// What the command and client endpoints need of the configuration and the
// run: the server, the session, the current target's subdomain and the
// output format.
struct ServerContext {
  std::string ServerURL;
  std::string SessionID;
  std::string Subdomain;  // the subdomain of the configured target
  std::string Format;     // the run's output format, possibly empty
  Connection Via;         // how the requests are sent
};

// One call of a server command.
struct CommandExecutionRequest {
  std::string Action;         // such as "list"
  std::string QualifiedType;  // group, "/" and object type
  std::map<std::string, std::string> ParameterValues;
};

// A node of the account hierarchy named by its type ("globalaccount",
// "directory" or "subaccount") and ID.
struct NodeIdentifier {
  std::string Type;
  std::string ID;
};

// Runs a server command in the given subdomain.
CommandExecutionResponse PostCommand(const ServerContext& context, const std::string& subdomain,
                                     const CommandExecutionRequest& request);

// Client endpoints about the account hierarchy.
CommandExecutionResponse PostTargetRequest(const ServerContext& context,
                                           const std::map<std::string, std::string>& request);
CommandExecutionResponse PostInteractiveTargetRequest(
    const ServerContext& context, const std::string& subdomain,
    const std::map<std::string, std::string>& request);
CommandExecutionResponse PostCompleteNodeHierarchyRequest(
    const ServerContext& context, const std::string& subdomain,
    const std::map<std::string, std::string>& request);
CommandExecutionResponse PostGlobalAccountsOfUserRequest(const ServerContext& context);
CommandExecutionResponse PostGetGlobalAccountForNodes(const ServerContext& context,
                                                      const std::vector<NodeIdentifier>& nodes);

// {"paramValues":{...}}: compact, names ascending, values as strings.
std::string createCommandRequestBody(const std::map<std::string, std::string>& parameterValues);
// {"nodes":[{"entityGuid":...,"entityType":...},...]}, null for no nodes. An
// unknown node type is a programming error.
std::string makeGlobalAccountResolverBody(const std::vector<NodeIdentifier>& nodes);

// "map[name:value ...]" in ascending name order; the value of every parameter
// whose name contains "password" (in any letter case) is written as "***".
std::string ParametersForLog(const std::map<std::string, std::string>& parameterValues);

// The server URL, "/client/", the version segment, "/" and the endpoint name.
std::string getClientCommandURL(const std::string& serverURL, const std::string& name);

}  // namespace zorv::protocol
