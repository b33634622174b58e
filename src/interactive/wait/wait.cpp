#include "interactive/wait/wait.h"

#include <algorithm>
#include <thread>

#include "command/execution/conditions.h"
#include "format/jsonutil/jsonutil.h"
#include "interactive/wait/status_line.h"
#include "support/lexer/lexer.h"
#include "support/localize/localize.h"
#include "support/logger/logger.h"
#include "support/terminal/sanitize.h"

namespace zorv::wait {
namespace {

bool contains(const std::vector<int>& codes, int code) {
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

double seconds(Duration d) { return std::chrono::duration<double>(d).count(); }

// What one poll decided.
enum class Verdict { Continue, Success, Failure, Error };

struct PollDecision {
  Verdict verdict = Verdict::Continue;
  usererr::MaybeError error;
};

PollDecision judge(const protocol::CommandExecutionResponse& response,
                   const command::WaitConfiguration& config) {
  if (response.Error) return {Verdict::Error, *response.Error};
  if (contains(config.SuccessStatusCodes, response.Status)) {
    logger::Logf(localize::LogWaitStoppedStatusCode, response.Status);
    return {Verdict::Success, std::nullopt};
  }
  if (contains(config.ErrorStatusCodes, response.Status)) {
    logger::Logf(localize::LogWaitStoppedStatusCode, response.Status);
    return {Verdict::Failure, std::nullopt};
  }
  if (config.OkBooleanQuery.empty() && config.ErrorBooleanQuery.empty()) return {};
  if (response.Body.empty()) {
    logger::Log(localize::LogWaitEmptyWaitResponse);
    return {};
  }
  const usererr::Result<format::jsonutil::Value> body = format::jsonutil::DecodeJSON(response.Body);
  if (!body.ok()) return {Verdict::Error, usererr::NewError(localize::WaitInvalidWaitResponse)};
  if (checkWaitQuery(*body, config.OkBooleanQuery)) {
    logger::Logf(localize::LogWaitStoppedQueryValue, config.OkBooleanQuery);
    return {Verdict::Success, std::nullopt};
  }
  if (checkWaitQuery(*body, config.ErrorBooleanQuery)) {
    logger::Logf(localize::LogWaitStoppedQueryValue, config.ErrorBooleanQuery);
    return {Verdict::Failure, std::nullopt};
  }
  return {};
}

usererr::Error timedOut() { return usererr::NewCanceled(localize::WaitCommandTimeout); }

// The polling loop; the error of the stop, none for success.
usererr::MaybeError wait(const protocol::CommandExecutionRequest& request,
                         const command::WaitConfiguration& config, const Services& services,
                         Duration timeout, protocol::CommandExecutionResponse& last) {
  const Clock::time_point deadline = services.now() + timeout;
  const Duration interval = calculatePollingInterval(timeout);
  while (true) {
    const Duration remaining = std::chrono::duration_cast<Duration>(deadline - services.now());
    // A poll that overran the deadline keeps its answer as the last one.
    if (remaining <= Duration::zero()) return timedOut();
    const Duration pause = std::min(interval, remaining);
    logger::Logf(localize::LogWaitPollingInfo, seconds(pause));
    services.sleep(pause);
    last = services.post(request);
    PollDecision decision = judge(last, config);
    switch (decision.verdict) {
      case Verdict::Success:
        return std::nullopt;
      case Verdict::Failure:
        return usererr::NewFailure(localize::WaitCommandFailed);
      case Verdict::Error:
        return decision.error;
      case Verdict::Continue:
        break;
    }
    if (interval >= remaining) return timedOut();
  }
}

}  // namespace

Services DefaultServices(const configuration::Reader& config,
                         const protocol::Connection& connection,
                         command::ExecutionServices execution, console::Console& console) {
  Services s;
  s.now = [] { return Clock::now(); };
  s.sleep = [](Duration d) { std::this_thread::sleep_for(d); };
  s.post = [&config, connection](const protocol::CommandExecutionRequest& request) {
    const protocol::ServerContext context{config.ServerURL(), config.SessionID(),
                                          config.Subdomain(), "json", connection};
    return protocol::PostCommand(context, config.Subdomain(), request);
  };
  s.execution = std::move(execution);
  s.statusLine = StatusLineWanted(console);
  s.console = &console;
  return s;
}

bool checkWaitQuery(const format::jsonutil::Value& body, std::string_view query) {
  if (query.empty()) return false;
  const std::string text = format::jsonutil::GetValueFromJSON(body, query).text;
  return text == "1" || text == "t" || text == "T" || text == "true" || text == "True" ||
         text == "TRUE";
}

WaitOutcome WaitForAsyncCommand(const std::vector<std::string>& waitCommandArgline,
                                command::Execution& waitExecution,
                                const command::WaitConfiguration& waitConfiguration,
                                const Services& services, std::string_view waitParamValue) {
  WaitOutcome outcome;
  std::vector<std::string> rest = waitCommandArgline;
  std::string action;
  std::string qualifiedType;
  if (!rest.empty() && !rest.front().starts_with("-")) {
    action = rest.front();
    rest.erase(rest.begin());
  }
  if (!rest.empty() && !rest.front().starts_with("-")) {
    qualifiedType = rest.front();
    rest.erase(rest.begin());
  }
  command::lexer::Lexer lexer(std::move(rest));
  usererr::Result<command::ParameterValueAccessor> values =
      waitExecution.ReadParameterValues(lexer, services.execution);
  if (!values.ok()) {
    outcome.error = values.error();
    return outcome;
  }
  const protocol::CommandExecutionRequest request{action, qualifiedType, values->ToMap()};

  const usererr::Result<Duration> timeout = ParseWaitTimeout(waitParamValue);
  if (!timeout.ok()) {
    outcome.error = timeout.error();
    return outcome;
  }
  outcome.error = wait(request, waitConfiguration, services, *timeout, outcome.lastResponse);

  if (!outcome.lastResponse.Body.empty()) {
    const command::Definition& definition = waitExecution.Definition();
    const command::ParameterValueAccessor& accessor = *values;
    const command::ResponseMappingCase& mappingCase =
        definition.ResponseMappingCaseFor([&](const command::Condition& condition) {
          return command::appliesTo(condition, accessor, definition.Parameters);
        });
    outcome.formatter = format::NewFormatter(mappingCase.EntryFor(outcome.lastResponse.Status),
                                             accessor, services.userFormat);
  }
  return outcome;
}

std::string RenderWaitResponse(bool jsonRequestedByUser, std::string_view responseBody,
                               const format::Formatter* formatter) {
  if (formatter == nullptr || (formatter->HasRawRendering() && !jsonRequestedByUser)) {
    return terminal::SanitizeText(responseBody);
  }
  return formatter->Format(responseBody);
}

}  // namespace zorv::wait
