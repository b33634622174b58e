#include "protocol/frame.h"

#include <algorithm>
#include <charconv>
#include <system_error>

#include "protocol/exchange.h"
#include "protocol/http_client.h"
#include "protocol/user_agent.h"
#include "support/correlationid/correlationid.h"
#include "support/localize/localize.h"
#include "support/logger/logger.h"
#include "support/terminal/sanitize.h"

namespace zorv::protocol {

int MaxRetryDurationSeconds = kDefaultMaxRetryDurationSeconds;

std::optional<long long> ParseDecimal(const std::string& text, std::string* problem) {
  std::string_view digits = text;
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  long long value = 0;
  const char* end = digits.data() + digits.size();
  auto [ptr, ec] = std::from_chars(digits.data(), end, value);
  if (ec == std::errc() && ptr != end) ec = std::errc::invalid_argument;
  if (ec == std::errc() && digits.empty()) ec = std::errc::invalid_argument;
  if (ec == std::errc() && !digits.empty() && digits.front() == '-' && text.front() == '+') {
    ec = std::errc::invalid_argument;
  }
  if (ec != std::errc()) {
    if (problem != nullptr) *problem = std::make_error_code(ec).message();
    return std::nullopt;
  }
  return value;
}

void SetMaxRetryDurationSeconds(const char* environmentValue) {
  if (environmentValue == nullptr) return;
  const auto value = ParseDecimal(environmentValue);
  if (value && *value >= INT32_MIN && *value <= INT32_MAX) {
    MaxRetryDurationSeconds = static_cast<int>(*value);
  }
}

std::string ServerMessageLines(const std::string& message) {
  std::string out;
  size_t start = 0;
  while (true) {
    const size_t br = message.find("<br>", start);
    if (br == std::string::npos) {
      out.append(message, start);
      return out;
    }
    out.append(message, start, br - start);
    out.push_back('\n');
    start = br + 4;
  }
}

usererr::Result<Response> addCorrelationIDAndUserAgentAndSubmit(const Connection& connection,
                                                                Request& request) {
  const std::string& id = correlationid::CorrelationID();
  request.Header.Set(kHeaderCorrelationID, id);
  logger::Logf(localize::LogRequestCorrelationID, id, request.URL);
  const usererr::Result<std::string>& agent = UserAgent();
  if (!agent) return agent.error();
  request.Header.Set(kHeaderUserAgent, *agent);
  return HttpClientDo(connection, request);
}

usererr::MaybeError checkClientUpdateNeeded(const Response& response) {
  if (response.StatusCode != 412 || response.Header.Get(kHeaderClientUpdate) != "Required") {
    return std::nullopt;
  }
  // The server's lines are shown, never executed by the terminal. Without
  // them the user is still told why the request was refused.
  const std::string message = response.Header.Get(kHeaderServerMessage);
  if (message.empty()) return usererr::NewError(localize::ProtocolErrorClientUpdateRequired);
  return usererr::NewErrorS(terminal::SanitizeText(ServerMessageLines(message)));
}

std::optional<int> checkRetry(const Response& response, double startTime, double now) {
  if (response.StatusCode != 429) return std::nullopt;
  const auto header = response.Header.Find(kHeaderRetryAfter);
  if (!header) return std::nullopt;
  const auto seconds = ParseDecimal(*header);
  // Only a whole, non-negative number of seconds is a time to wait, and never
  // less than a second, so that a server cannot make the client ask in a loop.
  if (!seconds || *seconds < 0 || *seconds > MaxRetryDurationSeconds) return std::nullopt;
  const int wait = std::max(static_cast<int>(*seconds), kMinimumRetryWaitSeconds);
  const double elapsed = now - startTime;
  if (elapsed + static_cast<double>(wait) >= MaxRetryDurationSeconds) return std::nullopt;
  return wait;
}

usererr::Result<executionResult> toExecutionResponse(Response& response) {
  if (response.BodyError) {
    return ReadError(localize::ProtocolErrorUnexpectedReadingServerResponse, *response.BodyError);
  }
  executionResult result;
  const std::string status = response.Header.Get(kHeaderBackendStatus);
  if (!status.empty()) {
    std::string problem;
    const auto value = ParseDecimal(status, &problem);
    if (!value || *value < INT32_MIN || *value > INT32_MAX) {
      if (value) problem = std::make_error_code(std::errc::result_out_of_range).message();
      return usererr::NewErrorBuilder()
          .OutputLine(localize::ProtocolErrorParsingBackendStatus)
          .Cause(usererr::Error::Technical(problem))
          .Error();
    }
    result.Status = static_cast<int>(*value);
  }
  result.Message = response.Header.Get(kHeaderBackendMessage);
  result.MediaType = response.Header.Get(kHeaderBackendMediaType);
  result.Body = std::move(response.Body);
  return result;
}

void updateCommandExecutionResponse(Response& response, CommandExecutionResponse& result) {
  switch (response.StatusCode) {
    case 200: {
      auto read = toExecutionResponse(response);
      if (!read) {
        result.Error = read.error();
        return;
      }
      result.Status = read->Status;
      result.Message = std::move(read->Message);
      result.MediaType = std::move(read->MediaType);
      result.Body = std::move(read->Body);
      return;
    }
    case 401:
    case 403:
      result.Error = usererr::NewError(localize::ProtocolErrorAuthorizationFailed);
      return;
    case 429:
      result.Error = usererr::NewCanceled(localize::ProtocolErrorTooManyRequests);
      return;
    case 500:
      result.Error = usererr::NewErrorBuilder()
                         .OutputLine(localize::ProtocolErrorUnexpectedServerError)
                         .ShowCorrelationID()
                         .Error();
      return;
    case 504:
      result.Error = usererr::NewErrorBuilder()
                         .OutputLine(localize::ProtocolErrorCommandTimeout)
                         .ShowCorrelationID()
                         .Error();
      return;
    default:
      result.Error =
          usererr::NewErrorBuilder()
              .OutputLinef(localize::ProtocolErrorResponseUnexpectedCode, response.StatusCode)
              .ShowCorrelationID()
              .Error();
      return;
  }
}

std::string trimRequestForLog(const Request& request) {
  std::string text = request.Method + " " + request.URL;
  for (const auto& [name, value] : request.Header.Fields()) {
    if (HeaderNameEquals(name, kHeaderSessionID)) continue;
    text += "\n" + name + ": " + value;
  }
  return text;
}

namespace {

// The command-style POST, asked again on "too many requests" within the
// retry limit counted from startTime.
CommandExecutionResponse retryPost(const Connection& connection, const std::string& url,
                                   const std::string& body, const PostHeaders& headers,
                                   double startTime) {
  Endpoint endpoint{.Method = "POST",
                    .URL = url,
                    .Body = body,
                    .CheckClientUpdate = true,
                    .RetryTooManyRequests = true,
                    .LargeBodyInHugePages = true,
                    .PreparingError = &localize::ProtocolErrorPreparingRequest,
                    .SendingError = &localize::ProtocolErrorSendingCommand,
                    .OnSend =
                        [](const Request& request) {
                          logger::Logf(localize::LogRequestShow, trimRequestForLog(request));
                        },
                    .OnAnswer =
                        [&url](const Response& response) {
                          logger::Logf(localize::LogResponseCodeWithRequestUrl, response.StatusCode,
                                       url);
                        }};
  endpoint.Header.Set(kHeaderSessionID, headers.SessionID);
  endpoint.Header.Set(kHeaderSubdomain, headers.Subdomain);
  endpoint.Header.Set(kHeaderContentType, kContentTypeJSON);
  if (!headers.Format.empty()) endpoint.Header.Set(kHeaderFormat, headers.Format);

  auto exchanged = Exchange(connection, endpoint, startTime);
  CommandExecutionResponse result;
  if (TakeServerMessageAndError(exchanged, result)) return result;
  updateCommandExecutionResponse(*exchanged.Answer, result);
  return result;
}

}  // namespace

CommandExecutionResponse doPost(const Connection& connection, const std::string& url,
                                const std::string& body, const PostHeaders& headers) {
  return retryPost(connection, url, body, headers, connection.clock.Now());
}

}  // namespace zorv::protocol
