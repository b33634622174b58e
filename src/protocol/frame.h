#pragma once

#include <map>
#include <optional>
#include <string>

#include "protocol/http_client.h"
#include "protocol/transport.h"
#include "support/usererr/usererr.h"

namespace zorv::protocol {

// A message of the server to the user; lines are separated by "<br>".
struct ServerMessage {
  std::string value;
};

// The result of every command-style request.
struct CommandExecutionResponse {
  int Status = 0;  // from "X-TAZU-Backend-Status"; 0 when absent
  std::string Message;
  std::string MediaType;
  std::string Body;
  protocol::ServerMessage ServerMessage;
  usererr::MaybeError Error;
};

// The backend fields of a successful command-style response.
struct executionResult {
  int Status = 0;
  std::string Message;
  std::string MediaType;
  std::string Body;
};

// The limit, in seconds from the first attempt, within which answers "too
// many requests" are retried.
inline constexpr int kDefaultMaxRetryDurationSeconds = 30;
extern int MaxRetryDurationSeconds;
// The shortest wait before asking again, whatever "Retry-After" says.
inline constexpr int kMinimumRetryWaitSeconds = 1;

// Start-up: takes the limit from the value of ZORV_MAX_RETRY_DURATION_SECONDS
// when it is an integer (nullptr: not set); any other value is ignored.
void SetMaxRetryDurationSeconds(const char* environmentValue);

// Header names of the request frame.
inline constexpr const char* kHeaderCorrelationID = "X-CorrelationId";
inline constexpr const char* kHeaderUserAgent = "User-Agent";
inline constexpr const char* kHeaderSessionID = "X-TAZU-SessionId";
inline constexpr const char* kHeaderSubdomain = "X-TAZU-Subdomain";
inline constexpr const char* kHeaderContentType = "Content-Type";
inline constexpr const char* kHeaderFormat = "X-TAZU-Format";
inline constexpr const char* kHeaderIfNoneMatch = "If-None-Match";
inline constexpr const char* kHeaderServerMessage = "X-TAZU-Server-Message";
inline constexpr const char* kHeaderClientUpdate = "X-TAZU-Client-Update";
inline constexpr const char* kHeaderBackendStatus = "X-TAZU-Backend-Status";
inline constexpr const char* kHeaderBackendMessage = "X-TAZU-Backend-Message";
inline constexpr const char* kHeaderBackendMediaType = "X-TAZU-Backend-MediaType";
inline constexpr const char* kHeaderRetryAfter = "Retry-After";
inline constexpr const char* kHeaderServerVersion = "X-TAZU-Server-Version";
inline constexpr const char* kHeaderETag = "ETag";
inline constexpr const char* kContentTypeJSON = "application/json";

// Adds the correlation ID (traced with the URL) and the user agent and sends
// the request over the connection. A user agent that cannot be made (an
// invalid comment) is the error, and nothing is sent.
usererr::Result<Response> addCorrelationIDAndUserAgentAndSubmit(const Connection& connection,
                                                                Request& request);

// A too-old client: status 412 with "X-TAZU-Client-Update: Required" gives
// the server's message, one line per "<br>"-separated part, or, when the
// server sent none, the client's own text that an update is needed.
usererr::MaybeError checkClientUpdateNeeded(const Response& response);

// Seconds to wait before asking again: status 429 with a whole number of
// seconds in "Retry-After" (at least kMinimumRetryWaitSeconds) that still
// ends within MaxRetryDurationSeconds of the start time, the time being now.
// nullopt: no retry.
std::optional<int> checkRetry(const Response& response, double startTime, double now);

// The backend fields of a 200 answer; the body is moved out of `response`.
usererr::Result<executionResult> toExecutionResponse(Response& response);

// Maps the HTTP status of a command-style answer into the response; the
// body is moved out of `response`.
void updateCommandExecutionResponse(Response& response, CommandExecutionResponse& result);

// The request as traced: method, URL and header fields, without the session
// identifier and without the body.
std::string trimRequestForLog(const Request& request);

// What a command-style POST carries besides its body.
struct PostHeaders {
  std::string SessionID;
  std::string Subdomain;
  std::string Format;  // the run's output format; sent when not empty
};

// One command-style POST with the retry on "too many requests".
CommandExecutionResponse doPost(const Connection& connection, const std::string& url,
                                const std::string& body, const PostHeaders& headers);

// The server message with its "<br>" separators turned into line breaks.
std::string ServerMessageLines(const std::string& message);

// A decimal integer as the server writes it (optional sign, digits only).
std::optional<long long> ParseDecimal(const std::string& text, std::string* problem = nullptr);

}  // namespace zorv::protocol
