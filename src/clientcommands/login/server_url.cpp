#include "clientcommands/login/server_url.h"

#include <algorithm>

#include "clientcommands/login/url_reference.h"
#include "interactive/server_url_choice.h"
#include "storage/configuration/mutable_configuration.h"
#include "support/client/client.h"
#include "support/localize/localize.h"
#include "support/logger/logger.h"
#include "terminal/printer/printer.h"
#include "terminal/printer/stream.h"

namespace zorv::login {
namespace {

bool isDecimalNumber(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string schemeForHost(std::string_view host) { return host == "localhost" ? "http" : "https"; }

// The choice sorts the trusted URLs; the configuration keeps them in that
// order from its next save on.
void keepTrustedURLsSorted(configuration::ReadWriter& cfg, const std::vector<std::string>& sorted) {
  if (auto* loaded = dynamic_cast<configuration::mutableConfiguration*>(&cfg)) {
    if (loaded->file.TRUSTEDURLS) *loaded->file.TRUSTEDURLS = sorted;
  }
}

usererr::Result<std::string> chooseServerURL(configuration::ReadWriter& cfg) {
  printer::Simple(client::ProductAndVersion()).Title().Println();
  printer::Fprintln(printer::Console(), "");
  std::vector<std::string> trusted = cfg.TrustedURLs();
  usererr::Result<std::string> chosen =
      interactive::SelectServerUrl(trusted, cfg.ServerURL(), configuration::DefaultServerURL());
  if (!chosen) return chosen.error();
  keepTrustedURLsSorted(cfg, trusted);
  printer::Fprintln(printer::Console(), "");
  return chosen;
}

}  // namespace

usererr::Result<std::string> sanitizeServerURL(std::string_view serverURL) {
  usererr::Result<UrlReference> parsed = ParseURLReference(serverURL);
  if (!parsed) {
    logger::Logf(localize::LogServerUrlNotParsed, serverURL);
    return usererr::NewFailure(localize::LoginErrorUrlInvalid, serverURL);
  }
  std::string scheme = parsed->Scheme;
  std::string host = parsed->Host;
  std::string port = parsed->Port;
  if (!scheme.empty()) {
    // "name:8443" reads as scheme "name" with the opaque part "8443".
    const std::string_view opaque = parsed->Opaque;
    const std::string_view number = opaque.substr(0, opaque.find('/'));
    if (!opaque.empty() && isDecimalNumber(number)) {
      host = scheme;
      port = std::string(number);
      scheme = schemeForHost(host);
    }
  } else {
    logger::Log(localize::LogServerUrlParsedButEmptyScheme);
    const std::string_view path = parsed->Path;
    host = std::string(path.substr(0, path.find('/')));
    scheme = schemeForHost(host);
  }
  if (scheme != "http" && scheme != "https") {
    return usererr::NewFailure(localize::LoginErrorUrlUnsupportedProtocol, scheme);
  }
  if (host.empty()) return usererr::NewFailure(localize::LoginErrorUrlMissingHost, serverURL);
  // An IPv6 address keeps its brackets, so that the port stays apart.
  if (host.find(':') != std::string::npos) host = "[" + host + "]";
  return scheme + "://" + host + (port.empty() ? "" : ":" + port);
}

usererr::MaybeError DoGetServerURL(configuration::ReadWriter& cfg, bool interactive) {
  std::string candidate = cfg.ServerURL();
  if (interactive) {
    usererr::Result<std::string> chosen = chooseServerURL(cfg);
    if (!chosen) return chosen.error();
    candidate = std::move(*chosen);
  }
  usererr::Result<std::string> sanitized = sanitizeServerURL(candidate);
  if (!sanitized) return sanitized.error();
  logger::Logf(localize::LogSanitizingUrl, candidate, *sanitized);
  cfg.SetServerURL(*sanitized);
  return std::nullopt;
}

}  // namespace zorv::login
