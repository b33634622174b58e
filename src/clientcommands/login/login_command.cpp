#include "clientcommands/login/login_command.h"

#include "clientcommands/login/authentication.h"
#include "clientcommands/login/login_flow.h"
#include "storage/configuration/configuration.h"
#include "support/localize/localize.h"
#include "terminal/printer/printer.h"

namespace zorv::login {
namespace {

LoginOutcome authenticate(const protocol::Connection& connection,
                          const command::ParameterValueAccessor& parameterValues,
                          configuration::ReadWriter& cfg) {
  const std::string mode = SingleSignOnMode(parameterValues);
  if (mode == "browser" || mode == "manual")
    return DoBrowserLogin(connection, parameterValues, cfg);
  return DoLogin(connection, parameterValues, cfg);
}

std::vector<configuration::TargetHierarchyItem> targetOf(
    const configuration::GlobalAccount& account) {
  configuration::TargetHierarchyItem item;
  item.Type = configuration::kNodeTypeGlobalAccount;
  item.Subdomain = account.Subdomain;
  item.ID = account.GUID;
  item.DisplayName = account.DisplayName;
  return {item};
}

// A save that fails changes neither the stored session nor the file: the
// previous login stays, and the user is told that the new one was not kept.
result::RunResult saveFailed(const usererr::Error& error, const std::string& serverMessage) {
  const usererr::Error notKept = usererr::NewUserErrorBuilder(error.ExitCode())
                                     .OutputLineS(error.Message())
                                     .OutputLine(localize::LoginErrorNotKept)
                                     .Error();
  return result::Error(notKept).WithServerMessage(serverMessage).Build();
}

}  // namespace

loginInformation CaptureLoginInformation(const configuration::Reader& cfg) {
  return {cfg.ServerURL(), cfg.AuthenticationMail(), cfg.AuthenticationIssuer(), cfg.CustomIdp()};
}

std::string SingleSignOnMode(const command::ParameterValueAccessor& parameterValues) {
  return parameterValues.IsSet("sso") ? parameterValues.Value("sso") : "none";
}

errorResult checkLoginParameters(const command::ParameterValueAccessor& parameterValues) {
  const std::string mode = SingleSignOnMode(parameterValues);
  if (mode == "browser" || mode == "manual" || mode == "none") return std::nullopt;
  return result::Error(usererr::NewCanceled(localize::BrowserLoginSsoParameterInvalid, mode))
      .Build();
}

bool isReLogin(const configuration::Reader& cfg, const loginInformation& previousLogin) {
  return cfg.ServerURL() == previousLogin.serverURL && cfg.CustomIdp() == previousLogin.customIdp &&
         cfg.AuthenticationMail() == previousLogin.mail &&
         cfg.AuthenticationIssuer() == previousLogin.authIssuer;
}

result::RunResult runLogin(const run::Context& ctx,
                           const command::ParameterValueAccessor& parameterValues) {
  if (errorResult invalid = checkLoginParameters(parameterValues)) return *invalid;
  configuration::ReadWriter& cfg = ctx.configuration;
  const std::string previousSubdomain = cfg.Subdomain();
  const loginInformation previousLogin = CaptureLoginInformation(cfg);

  if (errorResult failed = updateConfiguration(ctx, parameterValues, cfg)) return *failed;
  const LoginOutcome login = authenticate(ctx.connection, parameterValues, cfg);
  if (login.Error) {
    return result::Error(*login.Error).WithServerMessage(login.ServerMessage).Build();
  }
  printer::Localized(localize::LoginAuthSuccess).Success().Println();

  const AccountSelection chosen =
      selectGlobalAccount(cfg, ctx.connection, parameterValues, previousSubdomain, previousLogin);
  if (chosen.error) return *chosen.error;
  const bool keepTarget =
      chosen.account.Subdomain == previousSubdomain && isReLogin(cfg, previousLogin);
  if (!keepTarget) cfg.SetTargetHierarchy(targetOf(chosen.account));

  if (usererr::MaybeError e = cfg.Save()) return saveFailed(*e, login.ServerMessage);
  return renderLoginSuccess(cfg, login.ServerMessage);
}

result::RunResult RunLoginCommand(const run::Context& ctx,
                                  const command::ParameterValueAccessor& values) {
  return runLogin(ctx, values);
}

}  // namespace zorv::login
