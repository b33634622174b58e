#include "protocol/metadata.h"

#include "protocol/frame.h"
#include "protocol/http_client.h"
#include "support/client/client.h"
#include "support/localize/localize.h"
#include "support/logger/logger.h"

namespace zorv::protocol {

CommandMetadataResponse FetchCommandMetadata(const std::string& serverURL,
                                             const std::string& etag) {
  CommandMetadataResponse result;
  const std::string url = serverURL + "/commandMetadata/" + client::VersionWithPrefix();
  auto request = newRequest("GET", url);
  if (!request) {
    result.Error = usererr::NewErrorBuilder()
                       .OutputLine(localize::ProtocolErrorCreatingCommandMetadataRequest)
                       .Cause(request.error())
                       .Error();
    return result;
  }
  request->Header.Set(kHeaderIfNoneMatch, etag);
  logger::Logf(localize::LogCommandMetadataLoadingFrom, url);
  auto response = addCorrelationIDAndUserAgentAndSubmit(*request);
  if (!response) {
    result.Error = usererr::NewErrorBuilder()
                       .OutputLine(localize::ProtocolErrorLoadingCommandsFromServer)
                       .Cause(response.error())
                       .ShowCorrelationID()
                       .Error();
    return result;
  }
  result.ServerVersion = response->Header.Get(kHeaderServerVersion);
  if (auto outdated = checkClientUpdateNeeded(*response)) {
    result.Error = std::move(outdated);
    return result;
  }
  logger::Logf(localize::LogResponseCodeWithRequestUrl, response->StatusCode, url);
  switch (response->StatusCode) {
    case 304:
      result.Etag = etag;
      return result;
    case 200:
      if (response->BodyError) {
        result.Error = usererr::NewErrorBuilder()
                           .OutputLine(localize::ProtocolErrorResponseReadingBody)
                           .Cause(*response->BodyError)
                           .Error();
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
