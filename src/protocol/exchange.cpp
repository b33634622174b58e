#include "protocol/exchange.h"

#include "protocol/frame.h"
#include "protocol/http_client.h"
#include "protocol/user_agent.h"
#include "support/logger/logger.h"
#include "support/secrets/secrets.h"

namespace zorv::protocol {

usererr::Error WithFailure(usererr::ErrorBuilder builder, const usererr::Error& failure) {
  if (IsUserFacingFailure(failure)) {
    builder.OutputLineS(failure.Message());
    if (failure.WithCorrelationID()) builder.ShowCorrelationID();
  }
  return builder.Cause(failure).Error();
}

usererr::Error ReadError(const localize::Entry& entry, const usererr::Error& failure) {
  auto builder = usererr::NewErrorBuilder().OutputLinef(entry, failure.Message());
  if (IsUserFacingFailure(failure) && failure.WithCorrelationID()) builder.ShowCorrelationID();
  return builder.Error();
}

namespace {

usererr::Error sendingError(const Endpoint& endpoint, const usererr::Error& failure) {
  if (endpoint.SendingErrorNamesCause) {
    // The failure's text is part of the message itself.
    auto builder =
        usererr::NewErrorBuilder().OutputLinef(*endpoint.SendingError, failure.Message());
    if (endpoint.SendingErrorShowsCorrelationID ||
        (IsUserFacingFailure(failure) && failure.WithCorrelationID())) {
      builder.ShowCorrelationID();
    }
    return builder.Error();
  }
  auto builder = usererr::NewErrorBuilder().OutputLine(*endpoint.SendingError);
  if (endpoint.SendingErrorShowsCorrelationID) builder.ShowCorrelationID();
  return WithFailure(std::move(builder), failure);
}

}  // namespace

ExchangeResult Exchange(const Connection& connection, const Endpoint& endpoint) {
  return Exchange(connection, endpoint, connection.clock.Now());
}

ExchangeResult Exchange(const Connection& connection, const Endpoint& endpoint, double startTime) {
  ExchangeResult result;
  // A user agent that cannot be made (an invalid comment in the
  // environment) ends every exchange before a request exists, with its own
  // message rather than the endpoint's.
  if (const usererr::Result<std::string>& agent = UserAgent(); !agent) {
    result.Error = agent.error();
    return result;
  }
  while (true) {
    if (endpoint.OnAttempt) endpoint.OnAttempt();
    auto request = NewRequest(endpoint.Method, endpoint.URL, endpoint.Body);
    if (!request) {
      if (endpoint.PreparingLog != nullptr) logger::Log(*endpoint.PreparingLog);
      result.Answer.reset();
      result.Error = WithFailure(usererr::NewErrorBuilder().OutputLine(*endpoint.PreparingError),
                                 request.error());
      return result;
    }
    request->Header = endpoint.Header;
    request->WantCertificate = endpoint.WantCertificate;
    request->StaysOpen = endpoint.StaysOpen;
    request->LargeBodyInHugePages = endpoint.LargeBodyInHugePages;
    if (endpoint.OnSend) endpoint.OnSend(*request);

    auto response = addCorrelationIDAndUserAgentAndSubmit(connection, *request);
    if (endpoint.SecretBody) secrets::Wipe(request->Body);
    if (!response) {
      result.Answer.reset();
      result.Error = sendingError(endpoint, response.error());
      return result;
    }
    result.Answer = std::move(response).value();
    if (endpoint.OnAnswer) endpoint.OnAnswer(*result.Answer);
    if (endpoint.CheckClientUpdate) {
      if (auto outdated = checkClientUpdateNeeded(*result.Answer)) {
        result.Error = std::move(outdated);
        result.ErrorHoldsServerMessage = true;
        return result;
      }
    }
    if (endpoint.RetryTooManyRequests) {
      if (auto wait = checkRetry(*result.Answer, startTime, connection.clock.Now())) {
        logger::Logf(localize::LogRetryAfter, *wait);
        connection.clock.Sleep(*wait);
        continue;
      }
    }
    result.Error.reset();
    return result;
  }
}

}  // namespace zorv::protocol
