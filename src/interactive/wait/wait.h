#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "command/definition.h"
#include "command/execution/execution.h"
#include "format/format.h"
#include "format/jsonutil/value.h"
#include "interactive/wait/timeout.h"
#include "protocol/commands.h"
#include "storage/configuration/configuration.h"
#include "support/usererr/usererr.h"
#include "terminal/console/console.h"

namespace zorv::wait {

using Clock = std::chrono::steady_clock;

// What the polling needs from outside; tests replace the clock, the sleep
// and the server.
struct Services {
  std::function<Clock::time_point()> now;
  std::function<void(Duration)> sleep;
  // Sends one status request of the wait command.
  std::function<protocol::CommandExecutionResponse(const protocol::CommandExecutionRequest&)> post;
  // What reading the wait command's parameters needs.
  command::ExecutionServices execution;
  // Whether the status line is shown on the error stream while polling.
  bool statusLine = false;
  // The console the hint, the status line and the last answer are shown on
  // (the run's; the one bound when the services are made by default).
  console::Console* console = &console::Current();
  // The output format the user asked for, in which the last answer's
  // formatter renders (the polls themselves always ask for JSON).
  std::string userFormat;
};

// The steady clock, a real sleep, and the command endpoint of the configured
// server in the subdomain of the configured global account (asking for JSON);
// the status line when the console's error stream is a terminal that shows
// the styled theme. `execution` and the console are given by the caller.
Services DefaultServices(const configuration::Reader& config,
                         const protocol::Connection& connection,
                         command::ExecutionServices execution, console::Console& console);

// How a wait ended.
struct WaitOutcome {
  // For the last answer's body; none when that body is empty.
  std::unique_ptr<format::Formatter> formatter;
  // None when the operation finished successfully.
  usererr::MaybeError error;
  // The answer of the last poll; empty when nothing was polled.
  protocol::CommandExecutionResponse lastResponse;
};

// Polls the wait command until one of the configured status codes or boolean
// queries tells the operation has finished or failed, or the time-out given
// by `waitParamValue` has passed.
WaitOutcome WaitForAsyncCommand(const std::vector<std::string>& waitCommandArgline,
                                command::Execution& waitExecution,
                                const command::WaitConfiguration& waitConfiguration,
                                const Services& services, std::string_view waitParamValue);

// Whether the query's result on the body reads as true ("1", "t", "T",
// "true", "True", "TRUE"); an empty query is false.
bool checkWaitQuery(const format::jsonutil::Value& body, std::string_view query);

// The last answer's body as it is shown: as it came (made safe to print)
// without a formatter, or when the formatter has a raw rendering and the
// user did not ask for JSON; otherwise the formatter's rendering.
std::string RenderWaitResponse(bool jsonRequestedByUser, std::string_view responseBody,
                               const format::Formatter* formatter);

}  // namespace zorv::wait
