#pragma once

#include <string>

#include "command/execution/accessor.h"
#include "protocol/login.h"
#include "storage/configuration/configuration.h"
#include "support/usererr/usererr.h"
#include "terminal/input/input.h"

// Authenticating at the CLI server: by user and password (asked when not
// given, with two more tries after a wrong prompted password), by JWT, or by
// single sign-on in the web browser. A successful login leaves the new
// session and the user's identity in the configuration, unsaved.
namespace zorv::login {

// What a login request ended with: the server's message to the user and the
// error, if any.
struct LoginOutcome {
  std::string ServerMessage;
  usererr::MaybeError Error;
};

// Password or JWT login.
LoginOutcome DoLogin(const protocol::Connection& connection,
                     const command::ParameterValueAccessor& parameterValues,
                     configuration::ReadWriter& cfg);

// Single sign-on: mode "browser" opens the sign-in page in the web browser,
// mode "manual" prints its address; the request waits until the user has
// signed in there.
LoginOutcome DoBrowserLogin(const protocol::Connection& connection,
                            const command::ParameterValueAccessor& parameterValues,
                            configuration::ReadWriter& cfg);

// The password and whether anything (user or password) was asked for.
struct Credentials {
  std::string password;
  bool prompted = false;
};

// Asks for the user (default: the configured user) unless --user is given,
// stores it, and asks for the password unless --password is given. With
// --password-stdin the password is read from standard input first.
usererr::Result<Credentials> readLoginConfigurationAndPassword(
    const command::ParameterValueAccessor& parameterValues, configuration::ReadWriter& cfg);
usererr::Result<std::string> readUserName(const std::string& defaultUserName,
                                          const command::ParameterValueAccessor& parameterValues,
                                          input::LineScanner& scanner);
usererr::Result<std::string> readPassword(const command::ParameterValueAccessor& parameterValues,
                                          input::LineScanner& scanner);
// The password of --password-stdin: the first line of standard input
// without its line end. Refused when standard input is a terminal, empty,
// begins with an empty line or its first line is too long.
usererr::Result<std::string> ReadPasswordFromStdin(input::LineScanner& scanner);
// The hidden password question.
usererr::Result<std::string> promptForPassword(input::LineScanner& scanner);
// The password question again, with a new scanner.
usererr::Result<std::string> retryGetPassword();

// Sends the login; withRetry asks for the password again (twice at most)
// while the server refuses the credentials. The error is that of a
// password question; the answer carries the request's own error. A password
// asked again replaces the one in `body`, whose old buffer is wiped first.
struct LoginAttempt {
  protocol::LoginResponse answer;
  usererr::MaybeError error;
};
LoginAttempt doLogin(const protocol::Connection& connection, const configuration::Reader& cfg,
                     bool withRetry, protocol::LoginRequestBody& body);

// Saves what is settled before the login request (a newly trusted server
// URL, for one) while the stored login and its session stay until the new
// login is saved whole: commands that run meanwhile stay logged in, and a
// login that fails leaves the previous one as it was.
usererr::MaybeError SaveKeepingPreviousLogin(configuration::ReadWriter& cfg);

// Keeps the new session and the user's mail and issuer (not saved).
void StoreLoginAnswer(configuration::ReadWriter& cfg, const protocol::LoginResponse& answer);

// The single sign-on page: server URL, "/login/", the version segment,
// "/browser/", the login ID and the optional "/idp/" part.
std::string BrowserLoginURL(const std::string& serverURL, const std::string& loginID,
                            const std::string& customIdp);

}  // namespace zorv::login
