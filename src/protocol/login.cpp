#include "protocol/login.h"

#include <functional>
#include <string_view>
#include <vector>

#include "protocol/exchange.h"
#include "protocol/http_client.h"
#include "support/client/client.h"
#include "support/json/json.h"
#include "support/localize/localize.h"
#include "support/logger/logger.h"
#include "support/secrets/secrets.h"

namespace zorv::protocol {
namespace {

// A login ID is a UUID in its canonical text form: 36 characters, groups of
// 8, 4, 4, 4 and 12 hexadecimal digits joined by "-". It becomes part of the
// login request's path and of the address given to the browser, so nothing
// else (no "/", "?", "..", white space or line breaks) is accepted.
bool isLoginID(std::string_view id) {
  constexpr size_t kLength = 36;
  if (id.size() != kLength) return false;
  for (size_t i = 0; i < id.size(); ++i) {
    const char c = id[i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return false;
    } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) {
      return false;
    }
  }
  return true;
}

std::string loginURL(const std::string& serverURL) {
  return serverURL + "/login/" + client::VersionWithPrefix();
}

// Fills the named text fields from a JSON object, keys matched without
// regard to letter case.
usererr::MaybeError decodeTextFields(
    const std::string& text, const std::vector<std::pair<const char*, std::string*>>& fields) {
  auto parsed = json::Parse(text);
  if (!parsed) return parsed.error();
  if (parsed->IsNull()) return std::nullopt;
  if (!parsed->IsObject()) {
    return usererr::Error::Technical(localize::Sprintf(localize::ProtocolErrorBodyNotObject));
  }
  for (const auto& [key, target] : fields) {
    const json::Value* value = parsed->FindIgnoreCase(key);
    if (value == nullptr || value->IsNull()) continue;
    if (!value->IsString()) {
      return usererr::Error::Technical(localize::Sprintf(localize::ProtocolErrorFieldNotText, key));
    }
    *target = value->AsString();
  }
  return std::nullopt;
}

// The login check neither retries nor checks for a too-old client.
LoginCheckResponse executeLoginCheck(const Connection& connection, const std::string& url) {
  LoginCheckResponse result;
  auto exchanged = Exchange(connection, {.Method = "GET",
                                         .URL = url,
                                         .PreparingLog = &localize::LogLoginRequestCreationFailed,
                                         .PreparingError = &localize::ProtocolErrorBeforeLogin,
                                         .SendingError = &localize::ProtocolErrorLoginToServer});
  if (exchanged.Error) {
    result.Error = std::move(exchanged.Error);
    return result;
  }
  const Response* response = &*exchanged.Answer;
  // The server's message goes along with a refused check only.
  if (response->StatusCode != 200) {
    result.ServerMessage.value = response->Header.Get(kHeaderServerMessage);
  }
  switch (response->StatusCode) {
    case 200: {
      if (response->BodyError) {
        result.Error =
            ReadError(localize::ProtocolErrorUnexpectedReadingServerResponse, *response->BodyError);
        return result;
      }
      auto body = DecodeLoginCheckResponseBody(response->Body);
      if (!body) {
        result.Error = usererr::NewError(localize::ProtocolErrorLoginCheckInvalidData);
        return result;
      }
      result.Body = std::move(body).value();
      return result;
    }
    case 400:
      result.Error = usererr::NewError(localize::ProtocolErrorLoginToServer);
      return result;
    default:
      result.Error = usererr::NewErrorBuilder()
                         .OutputLine(localize::ProtocolErrorLoginUnexpected)
                         .ShowCorrelationID()
                         .Error();
      return result;
  }
}

void mapLoginStatus(const Response& response, bool isBrowserLogin, LoginResponse& result) {
  switch (response.StatusCode) {
    case 200: {
      if (response.BodyError) {
        result.Error = WithFailure(
            usererr::NewErrorBuilder().OutputLine(localize::ProtocolErrorReadingLoginResponseBody),
            *response.BodyError);
        return;
      }
      auto body = DecodeLoginResponseBody(response.Body);
      if (!body) {
        result.Error = usererr::NewErrorBuilder()
                           .OutputLine(localize::ProtocolErrorParsingLoginResponseBody)
                           .Cause(body.error())
                           .Error();
        return;
      }
      result.Body = std::move(body).value();
      result.SessionID = response.Header.Get(kHeaderSessionID);
      return;
    }
    case 204:
      // The login was abandoned: canceled, nothing to say.
      result.Error = usererr::NewCanceledBuilder().Error();
      return;
    case 401:
      result.Error =
          usererr::NewFailure(isBrowserLogin ? localize::ProtocolFailLoginCheckCredentialsSso
                                             : localize::ProtocolFailLoginCheckCredentials);
      result.Unauthorized = true;
      return;
    case 429:
      result.Error = usererr::NewCanceled(localize::ProtocolErrorTooManyRequests);
      return;
    case 501:
      result.Error = usererr::NewError(localize::ProtocolErrorLoginToServer);
      return;
    case 504:
      result.Error = usererr::NewErrorBuilder()
                         .OutputLine(isBrowserLogin ? localize::ProtocolErrorLoginTimeoutSso
                                                    : localize::ProtocolErrorLoginTimeout)
                         .ShowCorrelationID()
                         .Error();
      return;
    default:
      result.Error = usererr::NewErrorBuilder()
                         .OutputLine(localize::ProtocolErrorLoginUnexpected)
                         .ShowCorrelationID()
                         .Error();
      return;
  }
}

// The login request and its body are never traced: they carry the password
// or the JWT. A browser login stays open while the user signs in. Asked again
// on "too many requests" within the retry limit counted from startTime.
LoginResponse retryLoginCommand(const Connection& connection, const std::string& url,
                                const std::string& body, bool isBrowserLogin, double startTime) {
  Endpoint endpoint{.Method = "POST",
                    .URL = url,
                    .Body = body,
                    .StaysOpen = isBrowserLogin,
                    .CheckClientUpdate = true,
                    .RetryTooManyRequests = true,
                    .PreparingLog = &localize::LogLoginRequestCreationFailed,
                    .PreparingError = &localize::ProtocolErrorBeforeLogin,
                    .SendingError = &localize::ProtocolErrorLoginToServer,
                    .OnAttempt = [] { logger::Log(localize::LogLoginExecuting); }};
  endpoint.Header.Set(kHeaderContentType, kContentTypeJSON);
  endpoint.SecretBody = true;
  auto exchanged = Exchange(connection, endpoint, startTime);
  secrets::Wipe(endpoint.Body);
  LoginResponse result;
  if (TakeServerMessageAndError(exchanged, result)) return result;
  logger::Logf(localize::LogLoginReturnCode, exchanged.Answer->StatusCode);
  mapLoginStatus(*exchanged.Answer, isBrowserLogin, result);
  return result;
}

LoginResponse executeLoginCommand(const Connection& connection, const std::string& url,
                                  const std::string& body, bool isBrowserLogin) {
  return retryLoginCommand(connection, url, body, isBrowserLogin, connection.clock.Now());
}

}  // namespace

std::string OptionalCustomIdpPath(const std::string& customIdp) {
  return customIdp.empty() ? "" : "/idp/" + customIdp;
}

std::string EncodeLoginRequestBody(const LoginRequestBody& body) {
  // The body holds the password or the JWT: it is written into one buffer
  // large enough from the start, so that no partial copy is left behind in
  // memory given back while it grows (the caller wipes the buffer).
  const std::pair<const char*, const std::string*> fields[] = {{"customIdp", &body.CustomIdp},
                                                               {"userName", &body.UserName},
                                                               {"password", &body.Password},
                                                               {"jwt", &body.Jwt}};
  size_t most = 2;
  for (const auto& [key, value] : fields) {
    most += std::string_view(key).size() + 4 + value->size() * json::kMaxQuotedBytesPerByte;
  }
  std::string out;
  out.reserve(most);
  out.push_back('{');
  for (const auto& [key, value] : fields) {
    if (out.size() > 1) out.push_back(',');
    json::AppendQuoted(out, key);
    out.push_back(':');
    json::AppendQuoted(out, *value);
  }
  out.push_back('}');
  return out;
}

std::string EncodeBrowserLoginRequestBody(const BrowserLoginRequestBody& body) {
  json::Writer w;
  w.BeginObject().Key("customIdp").String(body.CustomIdp).EndObject();
  return w.str();
}

usererr::Result<LoginCheckResponseBody> DecodeLoginCheckResponseBody(const std::string& text) {
  LoginCheckResponseBody body;
  if (auto e = decodeTextFields(text, {{"LoginID", &body.LoginID}})) return *e;
  return body;
}

usererr::Result<LoginResponseBody> DecodeLoginResponseBody(const std::string& text) {
  LoginResponseBody body;
  if (auto e = decodeTextFields(text, {{"Mail", &body.Mail}, {"Issuer", &body.Issuer}})) {
    return *e;
  }
  return body;
}

LoginCheckResponse ExecuteLoginCheck(const Connection& connection, const std::string& serverURL,
                                     const std::string& customIdp) {
  return executeLoginCheck(connection, loginURL(serverURL) + OptionalCustomIdpPath(customIdp));
}

LoginCheckResponse ExecuteBrowserLoginCheck(const Connection& connection,
                                            const std::string& serverURL,
                                            const std::string& customIdp) {
  LoginCheckResponse result = executeLoginCheck(
      connection, loginURL(serverURL) + "/browser" + OptionalCustomIdpPath(customIdp));
  if (!result.Error && !isLoginID(result.Body.LoginID)) {
    result.Error = usererr::NewError(localize::ProtocolErrorLoginCheckInvalidData);
    result.Body.LoginID.clear();
  }
  return result;
}

LoginResponse ExecuteLogin(const Connection& connection, const std::string& serverURL,
                           const LoginRequestBody& body) {
  std::string encoded = EncodeLoginRequestBody(body);
  LoginResponse response = executeLoginCommand(connection, loginURL(serverURL), encoded, false);
  secrets::Wipe(encoded);
  return response;
}

LoginResponse ExecuteBrowserLogin(const Connection& connection, const std::string& serverURL,
                                  const std::string& loginID, const BrowserLoginRequestBody& body) {
  return executeLoginCommand(connection, loginURL(serverURL) + "/browser/" + loginID,
                             EncodeBrowserLoginRequestBody(body), true);
}

}  // namespace zorv::protocol
