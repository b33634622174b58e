#include "protocol/metadata.h"

#include "protocol/exchange.h"
#include "protocol/frame.h"
#include "support/client/client.h"
#include "support/localize/localize.h"
#include "support/logger/logger.h"

namespace zorv::protocol {

CommandMetadataResponse FetchCommandMetadata(const Connection& connection,
                                             const std::string& serverURL,
                                             const std::string& etag) {
  const std::string url = serverURL + "/commandMetadata/" + client::VersionWithPrefix();
  // The download is not retried: "too many requests" is an unexpected code here.
  Endpoint endpoint{.Method = "GET",
                    .URL = url,
                    .CheckClientUpdate = true,
                    .PreparingError = &localize::ProtocolErrorCreatingCommandMetadataRequest,
                    .SendingError = &localize::ProtocolErrorLoadingCommandsFromServer,
                    .SendingErrorShowsCorrelationID = true,
                    .OnSend = [&url](const Request&) {
                      logger::Logf(localize::LogCommandMetadataLoadingFrom, url);
                    }};
  endpoint.Header.Set(kHeaderIfNoneMatch, etag);
  auto exchanged = Exchange(connection, endpoint);
  CommandMetadataResponse result;
  if (exchanged.Answer) result.ServerVersion = exchanged.Answer->Header.Get(kHeaderServerVersion);
  if (exchanged.Error) {
    result.Error = std::move(exchanged.Error);
    return result;
  }
  Response* response = &*exchanged.Answer;
  logger::Logf(localize::LogResponseCodeWithRequestUrl, response->StatusCode, url);
  switch (response->StatusCode) {
    case 304:
      result.Etag = etag;
      return result;
    case 200:
      if (response->BodyError) {
        result.Error = WithFailure(
            usererr::NewErrorBuilder().OutputLine(localize::ProtocolErrorResponseReadingBody),
            *response->BodyError);
        return result;
      }
      result.Metadata = std::move(response->Body);
      result.Etag = response->Header.Get(kHeaderETag);
      return result;
    default:
      result.Error =
          usererr::NewErrorBuilder()
              .OutputLinef(localize::ProtocolErrorResponseUnexpectedCode, response->StatusCode)
              .ShowCorrelationID()
              .Error();
      return result;
  }
}

}  // namespace zorv::protocol
