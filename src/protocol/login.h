#pragma once

#include <string>

#include "protocol/frame.h"

namespace zorv::protocol {

// Body of a password or JWT login; all four keys are always sent.
struct LoginRequestBody {
  std::string CustomIdp;
  std::string UserName;
  std::string Password;
  std::string Jwt;
};

// Body of a browser login.
struct BrowserLoginRequestBody {
  std::string CustomIdp;
};

struct LoginCheckResponseBody {
  std::string LoginID;
};

struct LoginResponseBody {
  std::string Mail;
  std::string Issuer;
};

struct LoginCheckResponse {
  LoginCheckResponseBody Body;
  protocol::ServerMessage ServerMessage;
  usererr::MaybeError Error;
};

struct LoginResponse {
  LoginResponseBody Body;
  std::string SessionID;
  protocol::ServerMessage ServerMessage;
  usererr::MaybeError Error;
  bool Unauthorized = false;  // the server refused the credentials
};

struct LogoutResponse {
  bool SessionExpired = false;  // the server no longer knew the session
  protocol::ServerMessage ServerMessage;
  usererr::MaybeError Error;
};

// "/idp/" and the custom identity provider, or empty without one.
std::string OptionalCustomIdpPath(const std::string& customIdp);

// GET "/login/" V [IDP]: whether the server accepts a login.
LoginCheckResponse ExecuteLoginCheck(const Connection& connection, const std::string& serverURL,
                                     const std::string& customIdp);
// GET "/login/" V "/browser" [IDP]: hands out the login ID of a browser
// login, a UUID (36 characters); an answer with an ID of any other form is
// invalid data, and its ID is not kept.
LoginCheckResponse ExecuteBrowserLoginCheck(const Connection& connection,
                                            const std::string& serverURL,
                                            const std::string& customIdp);

// POST "/login/" V with user and password or a JWT.
LoginResponse ExecuteLogin(const Connection& connection, const std::string& serverURL,
                           const LoginRequestBody& body);
// POST "/login/" V "/browser/" login ID; the server answers once the user has
// signed in in the browser, so the request has no time limit of its own.
LoginResponse ExecuteBrowserLogin(const Connection& connection, const std::string& serverURL,
                                  const std::string& loginID, const BrowserLoginRequestBody& body);

// POST "/logout/" V with the session.
LogoutResponse ExecuteLogout(const Connection& connection, const std::string& sessionID,
                             const std::string& serverURL);

// The JSON bodies as sent: compact, keys in the order of the fields.
std::string EncodeLoginRequestBody(const LoginRequestBody& body);
std::string EncodeBrowserLoginRequestBody(const BrowserLoginRequestBody& body);

// Decoders of the answers: keys matched without regard to letter case, other
// keys ignored, absent or null fields left empty.
usererr::Result<LoginCheckResponseBody> DecodeLoginCheckResponseBody(const std::string& text);
usererr::Result<LoginResponseBody> DecodeLoginResponseBody(const std::string& text);

}  // namespace zorv::protocol
