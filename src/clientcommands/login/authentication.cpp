#include "clientcommands/login/authentication.h"

#include <unistd.h>

#include <optional>

#include "support/localize/localize.h"
#include "support/logger/logger.h"
#include "support/secrets/secrets.h"
#include "terminal/input/console.h"
#include "terminal/input/scanner.h"
#include "terminal/printer/stream.h"

namespace zorv::login {
namespace {

void printEmptyLine() { printer::Fprintln(printer::Console(), ""); }

}  // namespace

void StoreLoginAnswer(configuration::ReadWriter& cfg, const protocol::LoginResponse& answer) {
  cfg.SetSessionID(answer.SessionID);
  cfg.SetAuthentication(answer.Body.Mail, answer.Body.Issuer);
}

usererr::Result<std::string> readUserName(const std::string& defaultUserName,
                                          const command::ParameterValueAccessor& parameterValues,
                                          input::LineScanner& scanner) {
  if (parameterValues.IsSet("user")) return parameterValues.Value("user");
  input::Prompt prompt;
  prompt.Reader = input::ClearTextInputReader;
  prompt.PromptPrefix = localize::Sprintf(localize::LoginConsolePromptUser);
  prompt.DefaultValue = defaultUserName;
  prompt.MissingValueMessage = localize::Sprintf(localize::LoginConsolePromptNoUserProvided);
  prompt.AnsweringParameter = "--user";
  prompt.DoTrim = true;
  prompt.AllowEmptyValue = false;
  return prompt.ProcessInput(scanner);
}

usererr::Result<std::string> promptForPassword(input::LineScanner& scanner) {
  input::Prompt prompt;
  prompt.Reader = input::PasswordReader;
  prompt.PromptPrefix = localize::Sprintf(localize::LoginConsolePromptPassword);
  prompt.MissingValueMessage = localize::Sprintf(localize::LoginConsolePromptNoPasswordProvided);
  prompt.AnsweringParameter = "--password-stdin";
  prompt.DoTrim = false;
  prompt.AllowEmptyValue = false;
  return prompt.ProcessInput(scanner);
}

usererr::Result<std::string> ReadPasswordFromStdin(input::LineScanner& scanner) {
  // On a terminal the line would be typed in clear, with no prompt: the
  // option is for input piped in, the password question for typing.
  if (::isatty(input::StdInFd()) == 1) {
    return usererr::NewError(localize::LoginPasswordStdinIsTerminal);
  }
  if (!scanner.Scan()) {
    const std::optional<std::string> failure = scanner.Err();
    if (failure == input::kLineTooLongText) {
      return usererr::NewError(localize::LoginPasswordStdinTooLong, input::kMaxLineBytes - 1);
    }
    if (failure) return usererr::NewError(localize::LoginPasswordStdinReadFailed, *failure);
    return usererr::NewError(localize::LoginPasswordStdinEmpty);
  }
  if (scanner.Bytes().empty()) return usererr::NewError(localize::LoginPasswordStdinEmpty);
  return scanner.TakeBytes();
}

usererr::Result<std::string> readPassword(const command::ParameterValueAccessor& parameterValues,
                                          input::LineScanner& scanner) {
  if (parameterValues.IsSet("password")) return parameterValues.Value("password");
  return promptForPassword(scanner);
}

usererr::Result<std::string> retryGetPassword() {
  input::LineScanner scanner = input::NewStdinScanner();
  return promptForPassword(scanner);
}

usererr::Result<Credentials> readLoginConfigurationAndPassword(
    const command::ParameterValueAccessor& parameterValues, configuration::ReadWriter& cfg) {
  logger::Log(localize::LogCollectionLoginInformation);
  input::LineScanner scanner = input::NewStdinScanner();
  // The password piped in is the first line of standard input, read before
  // any question could take that line as its answer.
  const bool fromStdin = parameterValues.IsSet("passwordStdin");
  std::optional<usererr::Result<std::string>> piped;
  if (fromStdin) {
    piped = ReadPasswordFromStdin(scanner);
    if (!piped->ok()) return piped->error();
  }
  usererr::Result<std::string> user = readUserName(cfg.UserName(), parameterValues, scanner);
  if (!user) return user.error();
  cfg.SetUserName(*user);
  usererr::Result<std::string> password =
      fromStdin ? std::move(*piped) : readPassword(parameterValues, scanner);
  if (!password) return password.error();
  const bool prompted =
      !parameterValues.IsSet("user") || (!parameterValues.IsSet("password") && !fromStdin);
  return Credentials{std::move(*password), prompted};
}

LoginAttempt doLogin(const protocol::Connection& connection, const configuration::Reader& cfg,
                     bool withRetry, protocol::LoginRequestBody& body) {
  LoginAttempt attempt{protocol::ExecuteLogin(connection, cfg.ServerURL(), body), std::nullopt};
  constexpr int kMaxRetries = 2;
  for (int retries = 0; withRetry && attempt.answer.Unauthorized && retries < kMaxRetries;
       ++retries) {
    printer::Fprintln(printer::Console(), localize::Sprintf(localize::LoginWrongPassword));
    usererr::Result<std::string> password = retryGetPassword();
    if (!password) {
      attempt.error = password.error();
      return attempt;
    }
    secrets::Wipe(body.Password);
    body.Password = std::move(*password);
    attempt.answer = protocol::ExecuteLogin(connection, cfg.ServerURL(), body);
  }
  return attempt;
}

usererr::MaybeError SaveKeepingPreviousLogin(configuration::ReadWriter& cfg) {
  return cfg.SaveKeepingLogin();
}

LoginOutcome DoLogin(const protocol::Connection& connection,
                     const command::ParameterValueAccessor& parameterValues,
                     configuration::ReadWriter& cfg) {
  const protocol::LoginCheckResponse check =
      protocol::ExecuteLoginCheck(connection, cfg.ServerURL(), cfg.CustomIdp());
  if (check.Error) return {check.ServerMessage.value, check.Error};

  std::string jwt = parameterValues.IsSet("jwt") ? parameterValues.Value("jwt") : "";
  protocol::LoginRequestBody body;
  body.CustomIdp = cfg.CustomIdp();
  bool withRetry = false;
  bool prompted = false;
  if (!jwt.empty()) {
    body.Jwt = jwt;
    logger::Logf(localize::LogShowJwtLoginParameters, cfg.ServerURL(), cfg.CustomIdp());
  } else {
    usererr::Result<Credentials> asked = readLoginConfigurationAndPassword(parameterValues, cfg);
    if (!asked) return {"", asked.error()};
    body.UserName = cfg.UserName();
    body.Password = std::move(asked->password);
    prompted = asked->prompted;
    // A password given on the command line or piped in is not asked again.
    withRetry = !parameterValues.IsSet("password") && !parameterValues.IsSet("passwordStdin");
    logger::Logf(localize::LogShowLoginParameters, cfg.ServerURL(), cfg.UserName());
  }
  if (usererr::MaybeError e = SaveKeepingPreviousLogin(cfg)) {
    secrets::Wipe(body.Password);
    secrets::Wipe(body.Jwt);
    secrets::Wipe(jwt);
    return {"", e};
  }

  LoginAttempt attempt = doLogin(connection, cfg, withRetry, body);
  // The password and the JWT are not needed after the login request.
  secrets::Wipe(body.Password);
  secrets::Wipe(body.Jwt);
  secrets::Wipe(jwt);
  const std::string serverMessage = attempt.answer.ServerMessage.value;
  if (attempt.error) return {serverMessage, attempt.error};
  if (attempt.answer.Error) return {serverMessage, attempt.answer.Error};
  if (prompted) printEmptyLine();
  StoreLoginAnswer(cfg, attempt.answer);
  return {serverMessage, std::nullopt};
}

}  // namespace zorv::login
