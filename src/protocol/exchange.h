#pragma once

#include <functional>
#include <optional>
#include <string>

#include "protocol/frame.h"
#include "protocol/transport.h"
#include "support/localize/localize.h"
#include "support/usererr/usererr.h"

namespace zorv::protocol {

// How an endpoint exchanges one request with the CLI server: what is
// sent, which of the shared steps apply (the client-update check, the retry
// on "too many requests"), the endpoint's errors for a request that cannot
// be made or sent, and its trace lines. The endpoint then maps the answer.
struct Endpoint {
  std::string Method{};
  std::string URL{};
  std::string Body{};
  // Besides the correlation ID and the user agent, which every request gets.
  Headers Header{};
  bool WantCertificate = false;
  // The single sign-on POST stays open while the user signs in.
  bool StaysOpen = false;
  // The body holds a password or a JWT: each request's copy of it is wiped
  // once the request is done.
  bool SecretBody = false;

  // Status 412 with "X-TAZU-Client-Update: Required" ends the exchange with
  // the server's message.
  bool CheckClientUpdate = false;
  // Status 429 with "Retry-After" is asked again, at least a second later,
  // within MaxRetryDurationSeconds of the first attempt.
  bool RetryTooManyRequests = false;
  // A large answer's body in huge pages (see Request::LargeBodyInHugePages).
  bool LargeBodyInHugePages = false;

  // The request cannot be made: traced with PreparingLog (if set) and ended
  // with PreparingError, the cause attached.
  const localize::Entry* PreparingLog = nullptr;
  const localize::Entry* PreparingError = nullptr;
  // The request cannot be sent: SendingError with the cause attached, or,
  // with SendingErrorNamesCause, formatted with the cause's text.
  const localize::Entry* SendingError = nullptr;
  bool SendingErrorNamesCause = false;
  bool SendingErrorShowsCorrelationID = false;

  // Trace hooks: before each attempt, before the request is sent, and when
  // an answer arrived (before the client-update check).
  std::function<void()> OnAttempt{};
  std::function<void(const Request&)> OnSend{};
  std::function<void(const Response&)> OnAnswer{};
};

// The last answer received (also with a client-update error), or the error
// that ended the exchange before any answer.
struct ExchangeResult {
  std::optional<Response> Answer;
  usererr::MaybeError Error;
  // The error is made of the server's message (a too-old client), which is
  // therefore not passed on a second time.
  bool ErrorHoldsServerMessage = false;
};

// Over the connection; the retry limit counts from startTime (the
// connection clock's Now() of the first attempt, by default).
ExchangeResult Exchange(const Connection& connection, const Endpoint& endpoint, double startTime);
ExchangeResult Exchange(const Connection& connection, const Endpoint& endpoint);

// For endpoints whose result carries the server message: takes it from the
// last answer (unless the error already shows it) and the exchange's error
// into the result. True when the exchange ended with that error, so the
// answer is not to be mapped.
template <typename R>
bool TakeServerMessageAndError(ExchangeResult& exchanged, R& result) {
  if (exchanged.Answer && !exchanged.ErrorHoldsServerMessage) {
    result.ServerMessage.value = exchanged.Answer->Header.Get(kHeaderServerMessage);
  }
  if (!exchanged.Error) return false;
  result.Error = std::move(exchanged.Error);
  return true;
}

// The endpoint's error for a failed transfer: the message lines of the
// builder, and for a failure the user is told about in its own words (a
// time-out, an answer over the size limit, a missing library) that text as a
// further line, with the correlation ID where it asks for it. The failure is
// the cause.
usererr::Error WithFailure(usererr::ErrorBuilder builder, const usererr::Error& failure);

// The endpoint's error that names a failed read in its text ("... (%s)"),
// with the correlation ID where the failure asks for it.
usererr::Error ReadError(const localize::Entry& entry, const usererr::Error& failure);

}  // namespace zorv::protocol
