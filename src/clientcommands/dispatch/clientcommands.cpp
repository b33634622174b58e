#include "clientcommands/dispatch/clientcommands.h"

#include <functional>
#include <map>

#include "clientcommands/autocomplete/autocomplete_commands.h"
#include "clientcommands/config/config_commands.h"
#include "clientcommands/feedback/feedback.h"
#include "clientcommands/login/login_command.h"
#include "clientcommands/logout/logout.h"
#include "clientcommands/target/target.h"
#include "clientcommands/version/version.h"
#include "help/dispatch.h"
#include "support/localize/localize.h"
#include "support/usererr/usererr.h"

namespace zorv::clientcommands {
namespace {

using Runner = std::function<result::RunResult(const run::Context& ctx, std::string_view objectType,
                                               const command::ParameterValueAccessor& values)>;

// A client command: the code behind its action and what start-up checks
// before reading its parameters.
struct ClientCommand {
  Runner run;
  Policy policy;
};

const Policy kUsesSession{.usesSession = true, .needsLogin = false, .configOptionRefusal = {}};
const Policy kNeedsLogin{.usesSession = true, .needsLogin = true, .configOptionRefusal = {}};

Policy refusesConfigOption(const localize::Entry& refusal) {
  return {.usesSession = false, .needsLogin = false, .configOptionRefusal = refusal};
}

result::RunResult notImplemented() {
  return result::Error(usererr::NewError(localize::AppErrorNotImplemented)).Build();
}

// The code behind each action, with its policy. help shows the general
// help. The shell integration is one per user, not per configuration: enable
// and disable refuse --config.
const std::map<std::string, ClientCommand, std::less<>>& dispatchTable() {
  static const std::map<std::string, ClientCommand, std::less<>> table{
      {"set", {[](const auto& ctx, auto, const auto& values) { return runSet(ctx, values); }, {}}},
      {"list", {[](const auto& ctx, auto, const auto&) { return runList(ctx); }, {}}},
      {"login",
       {[](const auto& ctx, auto, const auto& values) {
          return login::RunLoginCommand(ctx, values);
        },
        kUsesSession}},
      {"reset",
       {[](const auto& ctx, auto, const auto& values) { return runReset(ctx, values); }, {}}},
      {"logout", {[](const auto& ctx, auto, const auto&) { return runLogout(ctx); }, kUsesSession}},
      {"target",
       {[](const auto& ctx, auto, const auto& values) { return runTarget(ctx, values); },
        kNeedsLogin}},
      {"version", {[](const auto&, auto, const auto&) { return runVersion(); }, {}}},
      {"feedback", {[](const auto& ctx, auto, const auto&) { return runFeedback(ctx); }, {}}},
      {"help",
       {[](const auto& ctx, auto, const auto&) { return help::ShowExplicitHelp(ctx, {}, false); },
        {}}},
      {"enable",
       {[](const auto& ctx, auto objectType, const auto& values) {
          return runEnable(ctx, values, objectType);
        },
        refusesConfigOption(localize::CommandErrorEnableAutocompleteDoesNotSupportConfigOption)}},
      {"disable",
       {[](const auto& ctx, auto objectType, const auto& values) {
          return runDisable(ctx, values, objectType);
        },
        refusesConfigOption(localize::CommandErrorDisableAutocompleteDoesNotSupportConfigOption)}},
  };
  return table;
}

}  // namespace

std::optional<command::Execution> GetClientCommandExecutionWithObjectType(
    std::string_view action, std::string_view objectType) {
  const ClientMetadata registry = GetClientCommands();
  const command::Definition* definition = registry.findClientCommand(action, objectType);
  if (definition == nullptr) return std::nullopt;
  return command::NewCommandExecution(std::string(action), std::string(objectType), true,
                                      *definition);
}

std::optional<command::Execution> GetClientCommandExecution(std::string_view action) {
  return GetClientCommandExecutionWithObjectType(action, "");
}

const Policy& PolicyOf(std::string_view action) {
  static const Policy none;
  const auto& table = dispatchTable();
  auto command = table.find(action);
  return command == table.end() ? none : command->second.policy;
}

result::RunResult RunClientCommand(const run::Context& ctx, std::string_view action,
                                   std::string_view objectType,
                                   const command::ParameterValueAccessor& parameterValues) {
  const auto& table = dispatchTable();
  auto command = table.find(action);
  if (command == table.end()) return notImplemented();
  return command->second.run(ctx, objectType, parameterValues);
}

}  // namespace zorv::clientcommands
