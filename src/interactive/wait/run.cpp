#include "interactive/wait/run.h"

#include "support/localize/localize.h"
#include "support/options/options.h"
#include "terminal/printer/printer.h"
#include "terminal/printer/stream.h"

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

}  // namespace

bool CallWaits(const command::Definition& definition,
               const command::ParameterValueAccessor& values) {
  return values.IsSet("wait") && !definition.WaitConfiguration.Command.empty();
}

result::RunResult waitForAsyncCommand(const AsyncCall& call, const MetadataLoader& loadMetadata,
                                      const Services& services) {
  const bool jsonRequested = call.rememberedFormat == "json";
  const command::Definition& definition = call.execution->Definition();
  const command::WaitConfiguration& waitConfiguration = definition.WaitConfiguration;

  usererr::Result<WaitCommand> waitCommand =
      GetWaitCommand(loadMetadata, waitConfiguration.Command, call.firstResponse->Body,
                     definition.Parameters, *call.values);
  if (!waitCommand.ok()) {
    options::SetFormat(call.rememberedFormat);
    return result::Error(waitCommand.error()).Build();
  }
  if (!jsonRequested) {
    const std::string command =
        printer::Simple("zorv " + joined(waitCommand->Arguments)).Code().String();
    printer::Fprintln(
        printer::Stderr(),
        printer::Localized(localize::WaitPollingCommandHint, command).Text().String());
  }

  WaitOutcome outcome =
      WaitForAsyncCommand(waitCommand->Arguments, waitCommand->Execution, waitConfiguration,
                          services, call.values->Value("wait"));
  options::SetFormat(call.rememberedFormat);

  if (!outcome.lastResponse.Body.empty()) {
    if (!jsonRequested) printer::Fprintln(printer::Stdout(), "");
    printer::Fprintln(
        printer::Stdout(),
        RenderWaitResponse(jsonRequested, outcome.lastResponse.Body, outcome.formatter.get()));
  }
  if (outcome.error) return result::Error(*outcome.error).Build();
  return result::Ok("")
      .WithErrorText(call.compatibilityMessage)
      .WithServerMessage(call.firstResponse->ServerMessage.value)
      .Build();
}

result::RunResult waitForAsyncCommand(const AsyncCall& call, const configuration::Reader& config,
                                      command::ExecutionServices execution) {
  return waitForAsyncCommand(call, CachedMetadataLoader(config),
                             DefaultServices(config, std::move(execution)));
}

}  // namespace zorv::wait
