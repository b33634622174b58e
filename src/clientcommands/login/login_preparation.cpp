#include "clientcommands/login/login_flow.h"
#include "clientcommands/login/server_url.h"
#include "command/cache/cache.h"
#include "storage/configuration/configuration.h"
#include "support/localize/localize.h"
#include "support/logger/logger.h"
#include "terminal/input/input.h"
#include "terminal/printer/printer.h"
#include "terminal/printer/stream.h"

namespace zorv::login {
namespace {

void printEmptyLine() { printer::Fprintln(printer::Console(), ""); }

result::RunResult errorResultOf(const usererr::Error& error) {
  return result::Error(error).Build();
}

// The piece of `text` after the first `separator`, up to a second one.
std::string_view pieceAfter(std::string_view text, std::string_view separator) {
  const size_t at = text.find(separator);
  if (at == std::string_view::npos) return text;
  text.remove_prefix(at + separator.size());
  return text.substr(0, text.find(separator));
}

}  // namespace

std::string normalizedCustomIdp(std::string_view customIdp) {
  std::string_view host = pieceAfter(customIdp, "://");
  host = pieceAfter(host, "@");
  host = host.substr(0, host.find('/'));
  host = host.substr(0, host.find(':'));
  return std::string(host);
}

errorResult updateConfigurationForFirstLogin(const command::ParameterValueAccessor& parameterValues,
                                             configuration::ReadWriter& cfg) {
  if (!cfg.SessionID().empty()) return std::nullopt;
  if (parameterValues.IsSet("subdomain")) {
    cfg.SetSubdomainForPartialLogin(parameterValues.Value("subdomain"));
  }
  if (parameterValues.IsSet("user")) cfg.SetUserName(parameterValues.Value("user"));
  if (usererr::MaybeError e = cfg.Save()) return errorResultOf(*e);
  logger::Logf(localize::LogSavingSaAndUserSinceNoSession, cfg.Subdomain(), cfg.UserName());
  return std::nullopt;
}

errorResult updateServerURL(const command::ParameterValueAccessor& parameterValues,
                            configuration::ReadWriter& cfg) {
  const bool urlGiven = parameterValues.IsSet("url");
  if (urlGiven) cfg.SetServerURL(parameterValues.Value("url"));
  if (usererr::MaybeError e = DoGetServerURL(cfg, !urlGiven)) {
    logger::Logf(localize::LogNoServerUrlFromLoginContext, cfg.ServerURL());
    return errorResultOf(*e);
  }
  return std::nullopt;
}

void updateCustomIdp(const command::ParameterValueAccessor& parameterValues,
                     configuration::ReadWriter& cfg) {
  cfg.SetCustomIdp(parameterValues.IsSet("idp") ? normalizedCustomIdp(parameterValues.Value("idp"))
                                                : "");
}

void printServerCertficateInfo(const protocol::CertificateCheckResponse& response) {
  if (!response.Certificate) return;
  printer::Localized(localize::LoginServerCertificateSubject, response.Certificate->Subject())
      .Info()
      .Println();
  printer::Localized(localize::LoginServerCertificateFingerprint,
                     localize::Bytes{response.Certificate->SHA256()})
      .Info()
      .Println();
}

bool urlConfirmationIsRequired(const command::ParameterValueAccessor& parameterValues,
                               const configuration::Reader& cfg) {
  if (parameterValues.IsSet("url")) return false;
  const std::string url = cfg.ServerURL();
  if (url == configuration::DefaultServerURL() || url == kLegacyDefaultServerURL) return false;
  return !cfg.IsURLTrusted(url);
}

usererr::Error MetadataRefreshError(const usererr::Error& received, const std::string& serverURL) {
  usererr::ErrorBuilder builder = usererr::NewErrorBuilder();
  builder.OutputLineS(received.Message())
      .OutputLineS("")
      .OutputLine(localize::ProtocolErrorLoginToServer);
  if (serverURL == configuration::DefaultServerURL()) {
    builder.OutputLineS("").OutputLinef(localize::AppServerProblemHint, kSupportComponent);
  }
  if (received.CausePtr()) builder.Cause(received.CausePtr());
  return builder.Error();
}

errorResult updateCommandMetadata(const run::Context& ctx,
                                  const command::ParameterValueAccessor& parameterValues,
                                  configuration::ReadWriter& cfg) {
  const std::string url = cfg.ServerURL();
  printer::Localized(localize::LoginConnectingToURL, url).Info().Println();
  const protocol::CertificateCheckResponse certificate =
      protocol::CheckCertificate(ctx.connection, url);
  if (certificate.Error) return errorResultOf(*certificate.Error);
  printServerCertficateInfo(certificate);

  if (urlConfirmationIsRequired(parameterValues, cfg)) {
    printEmptyLine();
    printer::Localized(localize::LoginConfirmUrl).Prompt().Println();
    if (usererr::MaybeError e =
            input::BooleanPrompt(localize::Sprintf(localize::LoginConfirmUrlTrust))) {
      return errorResultOf(*e);
    }
    cfg.AddTrustedURL(url);
  }

  if (usererr::MaybeError e = ctx.metadata.RefreshMetadata(url)) {
    if (e->ExitCode() == usererr::ExitCode::Canceled) return errorResultOf(*e);
    return errorResultOf(MetadataRefreshError(*e, url));
  }
  printEmptyLine();
  return std::nullopt;
}

errorResult updateConfiguration(const run::Context& ctx,
                                const command::ParameterValueAccessor& parameterValues,
                                configuration::ReadWriter& cfg) {
  if (errorResult failed = updateConfigurationForFirstLogin(parameterValues, cfg)) return failed;
  if (errorResult failed = updateServerURL(parameterValues, cfg)) return failed;
  updateCustomIdp(parameterValues, cfg);
  return updateCommandMetadata(ctx, parameterValues, cfg);
}

}  // namespace zorv::login
