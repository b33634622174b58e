#pragma once

#include <string>

#include "command/execution/accessor.h"
#include "command/execution/execution.h"
#include "interactive/wait/wait.h"
#include "interactive/wait/wait_command.h"
#include "protocol/frame.h"
#include "run/context.h"
#include "storage/configuration/configuration.h"
#include "support/result/result.h"

namespace zorv::wait {

// Whether the call waits for its operation: the parameter "wait" is set and
// the definition names a polling command.
bool CallWaits(const command::Definition& definition,
               const command::ParameterValueAccessor& values);

// What the server command run hands over once the starting command of an
// asynchronous operation has been answered.
struct AsyncCall {
  // The starting command's execution and the values of its call.
  const command::Execution* execution = nullptr;
  const command::ParameterValueAccessor* values = nullptr;
  // The output format the user asked for; the starting command and the polls
  // ask the server for JSON.
  std::string userFormat;
  // The compatibility message for the result's error text; empty when none.
  std::string compatibilityMessage;
  // The answer to the starting command.
  const protocol::CommandExecutionResponse* firstResponse = nullptr;
};

// Builds the polling command, tells the user (unless JSON was asked for)
// how the status is polled, waits, prints the last status answer to standard output and gives the
// result: the wait's error, or success without output text, with the compatibility message as error
// text and the first answer's server message.
result::RunResult waitForAsyncCommand(const AsyncCall& call, const MetadataLoader& loadMetadata,
                                      const Services& services);

// The same with the catalogue of the run's configured server and the real
// clock, sleep and server; `execution` is what reading the polling command's
// parameters needs.
result::RunResult waitForAsyncCommand(const AsyncCall& call, const run::Context& ctx,
                                      command::ExecutionServices execution);

}  // namespace zorv::wait
