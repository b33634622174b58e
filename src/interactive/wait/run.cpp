#include "interactive/wait/run.h"

#include <algorithm>

#include "interactive/wait/status_line.h"
#include "support/localize/localize.h"
#include "support/terminal/sanitize.h"
#include "terminal/console/console.h"
#include "terminal/input/terminal_state.h"
#include "terminal/printer/printer.h"
#include "terminal/printer/stream.h"
#include "terminal/theme/style/text.h"

namespace zorv::wait {
namespace {

std::string joined(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& word : words) {
    if (!out.empty()) out += " ";
    out += word;
  }
  return out;
}

constexpr Duration kRedrawInterval = std::chrono::seconds(1);

// The polling with the status line kept up to date: the pauses are slept
// in steps of a second, each followed by a redraw, and every answer's
// status is shown.
Services withStatusLine(const Services& services, StatusLine& line) {
  if (!line.Shown()) return services;
  Services s = services;
  s.sleep = [&services, &line](Duration pause) {
    while (pause > Duration::zero()) {
      const Duration step = std::min(pause, kRedrawInterval);
      services.sleep(step);
      pause -= step;
      line.Draw(services.now());
    }
  };
  s.post = [&services, &line](const protocol::CommandExecutionRequest& request) {
    protocol::CommandExecutionResponse response = services.post(request);
    if (!response.Error) line.SetStatus(response.Status);
    line.Draw(services.now());
    return response;
  };
  return s;
}

// What a terminating signal during the wait leaves on the error stream:
// the status line erased and, for an interrupt, one line telling that the
// operation goes on at the server and which command shows its state.
input::TerminalChange interruptNotice(console::Console& console, const std::string& statusCommand,
                                      bool lineShown) {
  input::TerminalChange change;
  change.outputFd = console.Err();
  if (lineShown) change.onSignal = kEraseLine;
  const std::string command = printer::Simple(statusCommand).Code().String();
  change.onInterrupt = theme::style::Adapt(
      printer::Localized(localize::WaitInterruptedOperationContinues, command).Text().String() +
          "\n",
      console.Stderr().Profile());
  return change;
}

}  // namespace

bool CallWaits(const command::Definition& definition,
               const command::ParameterValueAccessor& values) {
  return values.IsSet("wait") && !definition.WaitConfiguration.Command.empty();
}

result::RunResult waitForAsyncCommand(const AsyncCall& call, const MetadataLoader& loadMetadata,
                                      const Services& services) {
  const bool jsonRequested = call.userFormat == "json";
  console::Console& console = *services.console;
  const command::Definition& definition = call.execution->Definition();
  const command::WaitConfiguration& waitConfiguration = definition.WaitConfiguration;

  usererr::Result<WaitCommand> waitCommand =
      GetWaitCommand(loadMetadata, waitConfiguration.Command, call.firstResponse->Body,
                     definition.Parameters, *call.values);
  if (!waitCommand.ok()) return result::Error(waitCommand.error()).Build();
  // The polling command holds values of the server's answer.
  const std::string statusCommand =
      terminal::SanitizeText("zorv " + joined(waitCommand->Arguments));
  if (!jsonRequested) {
    const std::string command = printer::Simple(statusCommand).Code().String();
    printer::Fprintln(
        console.Stderr(),
        printer::Localized(localize::WaitPollingCommandHint, command).Text().String());
  }

  WaitOutcome outcome;
  {
    const std::string awaited =
        terminal::SanitizeText(call.execution->Action() + " " + call.execution->QualifiedType());
    const int columns = console.Capabilities().columns(console.Err());
    StatusLine line(services.statusLine, awaited, console.Stderr(), columns, services.now());
    const input::TerminalChangeScope notice(interruptNotice(console, statusCommand, line.Shown()));
    line.Draw(services.now());
    Services polling = withStatusLine(services, line);
    polling.userFormat = call.userFormat;
    outcome = WaitForAsyncCommand(waitCommand->Arguments, waitCommand->Execution, waitConfiguration,
                                  polling, call.values->Value("wait"));
    line.Erase();
  }

  // In JSON a successful wait answers with the last status as its output, so
  // that whatever reads the run's answer (the "--jq" filter) reads that one.
  std::string answer;
  if (!outcome.lastResponse.Body.empty()) {
    std::string rendered =
        RenderWaitResponse(jsonRequested, outcome.lastResponse.Body, outcome.formatter.get());
    if (jsonRequested && !outcome.error) {
      answer = std::move(rendered);
    } else {
      if (!jsonRequested) printer::Fprintln(console.Stdout(), "");
      printer::Fprintln(console.Stdout(), rendered);
    }
  }
  if (outcome.error) return result::Error(*outcome.error).Build();
  return result::Ok(std::move(answer))
      .WithErrorText(call.compatibilityMessage)
      .WithServerMessage(call.firstResponse->ServerMessage.value)
      .Build();
}

result::RunResult waitForAsyncCommand(const AsyncCall& call, const run::Context& ctx,
                                      command::ExecutionServices execution) {
  return waitForAsyncCommand(
      call, CachedMetadataLoader(ctx.metadata, ctx.configuration),
      DefaultServices(ctx.configuration, ctx.connection, std::move(execution), ctx.console));
}

}  // namespace zorv::wait
