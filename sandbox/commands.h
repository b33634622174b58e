#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "accounts.h"
#include "expected.h"
#include "seed.h"
#include "state.h"
#include "support/json/json.h"

namespace zorv::sandbox {

// The outcome of a server command as the backend reports it; the server
// sends it with HTTP status 200 and these values in the backend headers.
struct BackendAnswer {
  int status = 200;
  std::string message;
  std::string mediaType = "application/json";
  std::string body;
};

// One command execution request.
struct CommandCall {
  const User* user = nullptr;
  std::string qualifiedType;
  std::string action;
  std::string subdomain;  // the X-TAZU-Subdomain header
  std::string correlationId;
  std::map<std::string, std::string> params;

  bool Has(const std::string& name) const { return params.count(name) > 0; }
  std::string Param(const std::string& name) const;
  // A boolean parameter: the client sends "true" or "false".
  bool Flag(const std::string& name) const { return Param(name) == "true"; }
};

// Runs one command against the state; called with the state's lock held.
using CommandHandler = std::function<BackendAnswer(State&, const CommandCall&)>;

class CommandRegistry {
 public:
  void Add(const std::string& qualifiedType, const std::string& action, CommandHandler handler);
  const CommandHandler* Find(std::string_view qualifiedType, std::string_view action) const;

 private:
  std::map<std::string, CommandHandler, std::less<>> handlers_;
};

// Every command the sandbox carries out.
CommandRegistry BuiltInCommands();
void AddGlobalAccountCommands(CommandRegistry& registry);
void AddDirectoryCommands(CommandRegistry& registry);
void AddSubaccountCommands(CommandRegistry& registry);
void AddSecurityCommands(CommandRegistry& registry);

// Helpers for the command handlers.
BackendAnswer JsonAnswer(int status, const json::Value& body);
// A backend error: the message in the backend header and a JSON error body.
BackendAnswer ErrorAnswer(int status, const CommandCall& call, const std::string& message);

// The global account a command runs in: the "globalAccount" parameter, else
// the subdomain header. Sets `error` and returns nullptr when there is none
// or the user may not see it.
Node* CallGlobalAccount(State& state, const CommandCall& call, BackendAnswer& error);
// A node of the given kind inside the global account.
Node* NodeIn(State& state, const Node& globalAccount, const std::string& guid, NodeKind kind,
             const CommandCall& call, BackendAnswer& error);
// A parameter of type "json"; absent parameters give `fallback`.
Expected<json::Value> JsonParam(const CommandCall& call, const std::string& name,
                                json::Value fallback);

}  // namespace zorv::sandbox
