#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "command/clientregistry/registry.h"
#include "command/execution/execution.h"
#include "run/context.h"
#include "support/localize/localize.h"
#include "support/result/result.h"

namespace zorv::command {
class ParameterValueAccessor;
}

// Finding and running the client commands. Start-up looks a client command
// up by the action word alone, then by the action word with the next word as
// object type; reads and checks its parameters like any command's; and hands
// the prepared values to RunClientCommand.
namespace zorv::clientcommands {

// A new execution of the client command with the action under the object
// type ("" for commands without one); nullopt when there is none.
std::optional<command::Execution> GetClientCommandExecutionWithObjectType(
    std::string_view action, std::string_view objectType);

// The same for the commands without object type.
std::optional<command::Execution> GetClientCommandExecution(std::string_view action);

// What start-up checks for a client command before its parameters are read;
// each command states its own in the dispatch table.
struct Policy {
  // The session is fetched (credential store or session file) before the
  // run; the other commands never contact the credential store.
  bool usesSession = false;
  // Without a session the run ends with the not-logged-in error.
  bool needsLogin = false;
  // With the option --config the run ends with this failure; none when the
  // command works on any configuration.
  std::optional<localize::Entry> configOptionRefusal;
};

// The policy of the action's client command; the default policy for an
// action without one.
const Policy& PolicyOf(std::string_view action);

// Runs the client command of the action with its prepared parameter values.
// An action without a client command here gives the error "Not implemented"
// (exit code 1).
result::RunResult RunClientCommand(const run::Context& ctx, std::string_view action,
                                   std::string_view objectType,
                                   const command::ParameterValueAccessor& parameterValues);

}  // namespace zorv::clientcommands
