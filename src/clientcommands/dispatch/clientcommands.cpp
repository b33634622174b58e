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

using Runner = std::function<result::RunResult(std::string_view objectType,
                                               const command::ParameterValueAccessor& values)>;

result::RunResult notImplemented() {
  return result::Error(usererr::NewError(localize::AppErrorNotImplemented)).Build();
}

// The code behind each action. help shows the general help.
const std::map<std::string, Runner, std::less<>>& dispatchTable() {
  static const std::map<std::string, Runner, std::less<>> table{
      {"set", [](auto, const auto& values) { return runSet(values); }},
      {"list", [](auto, const auto&) { return runList(); }},
      {"login", [](auto, const auto& values) { return login::RunLoginCommand(values); }},
      {"reset", [](auto, const auto& values) { return runReset(values); }},
      {"logout", [](auto, const auto&) { return runLogout(); }},
      {"target", [](auto, const auto& values) { return runTarget(values); }},
      {"version", [](auto, const auto&) { return runVersion(); }},
      {"feedback", [](auto, const auto&) { return runFeedback(); }},
      {"help", [](auto, const auto&) { return help::ShowExplicitHelp({}, false); }},
      {"enable", [](auto objectType, const auto& values) { return runEnable(values, objectType); }},
      {"disable",
       [](auto objectType, const auto& values) { return runDisable(values, objectType); }},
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

result::RunResult RunClientCommand(std::string_view action, std::string_view objectType,
                                   const command::ParameterValueAccessor& parameterValues) {
  const auto& table = dispatchTable();
  auto runner = table.find(action);
  if (runner == table.end()) return notImplemented();
  return runner->second(objectType, parameterValues);
}

}  // namespace zorv::clientcommands
