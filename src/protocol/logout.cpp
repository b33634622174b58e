#include "protocol/http_client.h"
#include "protocol/login.h"
#include "support/client/client.h"
#include "support/localize/localize.h"
#include "support/logger/logger.h"

namespace zorv::protocol {

LogoutResponse ExecuteLogout(const std::string& sessionID, const std::string& serverURL) {
  LogoutResponse result;
  logger::Log(localize::LogLogoutExecuting);
  auto request = newRequest("POST", serverURL + "/logout/" + client::VersionWithPrefix());
  if (!request) {
    logger::Log(localize::LogLogoutRequestCreationFailed);
    result.Error = usererr::NewErrorBuilder()
                       .OutputLine(localize::ProtocolErrorBeforeLogout)
                       .Cause(request.error())
                       .Error();
    return result;
  }
  request->Header.Set(kHeaderContentType, kContentTypeJSON);
  request->Header.Set(kHeaderSessionID, sessionID);
  auto response = addCorrelationIDAndUserAgentAndSubmit(*request);
  if (!response) {
    result.Error = usererr::NewErrorBuilder()
                       .OutputLine(localize::ProtocolErrorLogoutToServer)
                       .Cause(response.error())
                       .Error();
    return result;
  }
  logger::Logf(localize::LogLogoutReturnCode, response->StatusCode);
  result.ServerMessage.value = response->Header.Get(kHeaderServerMessage);
  if (auto outdated = checkClientUpdateNeeded(*response)) {
    result.Error = std::move(outdated);
    return result;
  }
  switch (response->StatusCode) {
    case 200:
      return result;
    case 401:
      result.SessionExpired = true;
      return result;
    case 504:
      result.Error = usererr::NewErrorBuilder()
                         .OutputLine(localize::ProtocolErrorLogoutTimeout)
                         .ShowCorrelationID()
                         .Error();
      return result;
    default:
      result.Error = usererr::NewErrorBuilder()
                         .OutputLine(localize::ProtocolErrorLogoutUnexpected)
                         .ShowCorrelationID()
                         .Error();
      return result;
  }
}

}  // namespace zorv::protocol
