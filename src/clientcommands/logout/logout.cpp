#include "clientcommands/logout/logout.h"

#include <string>

#include "protocol/login.h"
#include "support/localize/localize.h"
#include "support/usererr/usererr.h"

namespace zorv::clientcommands {

usererr::MaybeError checkCurrentLoginConfiguration(const configuration::Reader& cfg) {
  if (!cfg.Subdomain().empty()) return std::nullopt;
  return usererr::NewFailureBuilder()
      .OutputLine(localize::ClientcommandsErrorLogoutNoSubdomain)
      .TipLine(localize::ClientcommandsErrorLogoutNoSubdomainTip)
      .Error();
}

usererr::MaybeError cleanLoginConfiguration(configuration::ReadWriter& cfg) {
  cfg.SetTargetHierarchy({});
  cfg.SetUserName("");
  cfg.SetCustomIdp("");
  cfg.SetSessionID("");
  cfg.SetAuthentication("", "");
  // Saving without a session identifier also removes the stored session.
  return cfg.Save();
}

result::RunResultBuilder successfulLogout(configuration::ReadWriter& cfg) {
  const std::string mail = cfg.AuthenticationMail();
  if (auto error = cleanLoginConfiguration(cfg)) return result::Error(*error);
  return result::Ok(
      localize::Sprintf(localize::ClientcommandsSuccessLogout, mail, cfg.ServerURL()));
}

result::RunResultBuilder successfulImplicitLogout(configuration::ReadWriter& cfg) {
  if (auto error = cleanLoginConfiguration(cfg)) return result::Error(*error);
  return result::Ok(localize::Sprintf(localize::ClientcommandsSuccessLogoutImplicit));
}

result::RunResult runLogout(const run::Context& ctx) {
  configuration::ReadWriter& cfg = ctx.configuration;
  if (cfg.SessionID().empty()) return successfulImplicitLogout(cfg).Build();
  if (auto error = checkCurrentLoginConfiguration(cfg)) return result::Error(*error).Build();
  protocol::LogoutResponse response =
      protocol::ExecuteLogout(ctx.connection, cfg.SessionID(), cfg.ServerURL());
  const std::string serverMessage = response.ServerMessage.value;
  if (response.Error)
    return result::Error(*response.Error).WithServerMessage(serverMessage).Build();
  if (response.SessionExpired) {
    return successfulImplicitLogout(cfg).WithServerMessage(serverMessage).Build();
  }
  return successfulLogout(cfg).WithServerMessage(serverMessage).Build();
}

}  // namespace zorv::clientcommands
