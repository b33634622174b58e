#include "protocol/exchange.h"
#include "protocol/login.h"
#include "support/client/client.h"
#include "support/localize/localize.h"
#include "support/logger/logger.h"

namespace zorv::protocol {

LogoutResponse ExecuteLogout(const Connection& connection, const std::string& sessionID,
                             const std::string& serverURL) {
  // The logout is not retried.
  logger::Log(localize::LogLogoutExecuting);
  Endpoint endpoint{.Method = "POST",
                    .URL = serverURL + "/logout/" + client::VersionWithPrefix(),
                    .CheckClientUpdate = true,
                    .PreparingLog = &localize::LogLogoutRequestCreationFailed,
                    .PreparingError = &localize::ProtocolErrorBeforeLogout,
                    .SendingError = &localize::ProtocolErrorLogoutToServer,
                    .OnAnswer = [](const Response& response) {
                      logger::Logf(localize::LogLogoutReturnCode, response.StatusCode);
                    }};
  endpoint.Header.Set(kHeaderContentType, kContentTypeJSON);
  endpoint.Header.Set(kHeaderSessionID, sessionID);
  auto exchanged = Exchange(connection, endpoint);
  LogoutResponse result;
  if (TakeServerMessageAndError(exchanged, result)) return result;
  const Response* response = &*exchanged.Answer;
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
