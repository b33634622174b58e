#include "app/run_command.h"

#include "app/services.h"
#include "format/format.h"
#include "help/command_run_pages.h"
#include "interactive/wait/run.h"
#include "interactive/wait/timeout.h"
#include "protocol/commands.h"
#include "support/localize/localize.h"
#include "support/logger/logger.h"
#include "support/options/options.h"
#include "support/terminal/sanitize.h"
#include "support/usererr/usererr.h"

namespace zorv::app {
namespace {

std::string joinInts(const std::vector<int>& v) {
  std::string out;
  for (size_t i = 0; i < v.size(); ++i) {
    if (i > 0) out += " ";
    out += std::to_string(v[i]);
  }
  return out;
}

std::string labelsForTrace(const std::vector<command::LabelAndQuery>& list) {
  std::string out = "[";
  for (size_t i = 0; i < list.size(); ++i) {
    if (i > 0) out += " ";
    out += "{" + list[i].Label + " " + list[i].Query + "}";
  }
  return out + "]";
}

struct Prepared {
  protocol::CommandExecutionRequest request;
  command::ParameterValueAccessor values;
};

// Reads the parameter values; a finished result for a parameter problem.
std::variant<Prepared, result::RunResult> createCommandExecutionRequest(
    command::lexer::Lexer& lex, command::Execution& execution, const run::Context& ctx) {
  auto values = execution.ReadParameterValues(lex, ExecutionServicesFor(ctx));
  if (!values.ok()) {
    if (values.error().ExitCode() == usererr::ExitCode::Canceled)
      return result::Error(values.error()).Build();
    return help::BuildInvalidParameterHelp(values.error().Message(), execution);
  }
  Prepared p{{execution.Action(), execution.QualifiedType(), values->ToMap()}, *values};
  return p;
}

}  // namespace

std::string MappingEntryForTrace(const command::ResponseMappingEntry& entry) {
  std::string out = "{[" + joinInts(entry.StatusCodes) + "] " + entry.Category + " [";
  for (size_t i = 0; i < entry.Renderings.size(); ++i) {
    const auto& r = entry.Renderings[i];
    if (i > 0) out += " ";
    out += "{" + r.Format + " " + r.Text + " " + r.Rows + " " + labelsForTrace(r.Columns) + " " +
           labelsForTrace(r.Properties) + " " + (r.HideNullValues ? "true" : "false") + "}";
  }
  return out + "]}";
}

result::RunResult runCommand(const run::Context& ctx, command::lexer::Lexer& lex,
                             command::Execution& execution) {
  const configuration::Reader& config = ctx.configuration;
  const command::Definition& definition = execution.Definition();
  const command::Compatibility& compatibility = definition.Compatibility;
  if (compatibility.Kind == command::CompatibilityKind::Discontinued ||
      compatibility.Kind == command::CompatibilityKind::NotSupported) {
    return result::Error(usererr::NewFailureS(terminal::SanitizeText(compatibility.Message)))
        .Build();
  }

  auto prepared = createCommandExecutionRequest(lex, execution, ctx);
  if (auto* done = std::get_if<result::RunResult>(&prepared)) return *done;
  Prepared& call = std::get<Prepared>(prepared);

  if (config.SessionID().empty()) return help::BuildNotLoggedInError();

  // A call that waits asks the server for JSON and renders the first answer
  // as JSON; the last answer of the wait is rendered in the user's format.
  const std::string& userFormat = options::RunOptions.Format;
  const bool waits = wait::CallWaits(definition, call.values);
  if (waits) {
    auto timeout = wait::ParseWaitTimeout(call.values.Value("wait"));
    if (!timeout.ok()) return result::Error(timeout.error()).Build();
    logger::Log(localize::LogWaitForceJsonResponse);
  }
  const std::string answerFormat = waits ? "json" : userFormat;

  const protocol::CommandExecutionResponse response = protocol::PostCommand(
      ServerContextFor(ctx, answerFormat), execution.Subdomain(), call.request);
  if (response.Error) {
    return result::Error(*response.Error).WithServerMessage(response.ServerMessage.value).Build();
  }

  logger::Logf(localize::LogResponseMappingGetForResultCode, response.Status);
  const command::ResponseMappingCase& mappingCase =
      definition.ResponseMappingCaseFor(ConditionHoldsFor(call.values, definition));
  const command::ResponseMappingEntry& entry = mappingCase.EntryFor(response.Status);
  logger::Logf(localize::LogResponseMediaType, response.MediaType);
  logger::Logf(localize::LogResponseMappingShow, MappingEntryForTrace(entry));

  if (entry.Kind == command::CategoryKind::Error) {
    auto b = usererr::NewErrorBuilder().ShowCorrelationID();
    if (!response.Body.empty()) {
      b.OutputLineS(format::CutoffAndAddHint(response.Body)).OutputLineS("");
    }
    b.OutputLineS(terminal::SanitizeText(response.Message));
    return result::Error(b.Error()).Build();
  }

  const std::string rendered =
      format::NewFormatter(entry, call.values, answerFormat)->Format(response.Body);

  if (entry.Kind == command::CategoryKind::Failed) {
    return result::Error(usererr::NewFailureS(rendered))
        .WithServerMessage(response.ServerMessage.value)
        .Build();
  }
  const std::string compatible = compatibility.Kind == command::CompatibilityKind::Compatible
                                     ? terminal::SanitizeText(compatibility.Message)
                                     : "";
  if (waits) {
    return wait::waitForAsyncCommand(
        wait::AsyncCall{&execution, &call.values, userFormat, compatible, &response}, ctx,
        ExecutionServicesFor(ctx));
  }
  return result::Ok(rendered)
      .WithErrorText(compatible)
      .WithServerMessage(response.ServerMessage.value)
      .Build();
}

}  // namespace zorv::app
