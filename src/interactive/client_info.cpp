#include "interactive/client_info.h"

#include <algorithm>

#include "command/cache/cache.h"
#include "interactive/target_info.h"
#include "storage/file/storage.h"
#include "support/client/client.h"
#include "support/localize/localize.h"
#include "support/logger/logger.h"
#include "support/terminal/sanitize.h"

namespace zorv::interactive {
namespace {

constexpr size_t kLabelWidth = 35;
// Shown in place of the server version when no catalogue is cached.
constexpr std::string_view kUnknownServerVersion = "UNKNOWN";

// Number of code points of a UTF-8 text.
size_t codePoints(std::string_view text) {
  return static_cast<size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// The label left-aligned in its column, then the value.
std::string labelled(const std::string& label, const std::string& value) {
  const size_t width = codePoints(label);
  return label + std::string(width < kLabelWidth ? kLabelWidth - width : 0, ' ') + value;
}

std::string serverVersionText(command::cache::MetadataCache& metadata) {
  std::string version = metadata.GetCachedMetadataServerVersion();
  return version.empty() ? std::string(kUnknownServerVersion) : version;
}

}  // namespace

std::string makeUserInfo(const configuration::Reader& cfg) {
  std::string mail = cfg.AuthenticationMail();
  const std::string issuer = cfg.AuthenticationIssuer();
  if (issuer.empty()) return mail;
  return localize::Sprintf(localize::HelpClientInfoIssuer, mail, issuer);
}

std::vector<std::string> buildClientInformation(const configuration::Reader& cfg,
                                                command::cache::MetadataCache& metadata) {
  using namespace localize;  // NOLINT: the catalogue entries
  std::vector<std::string> lines;
  lines.push_back(labelled(
      Sprintf(HelpClientInfoCliServerUrl),
      Sprintf(HelpClientInfoCliServerUrlAndVersion, cfg.ServerURL(), serverVersionText(metadata))));
  if (const std::string user = makeUserInfo(cfg); !user.empty()) {
    lines.push_back(labelled(Sprintf(HelpClientInfoUser), user));
  }
  lines.push_back(
      labelled(Sprintf(HelpClientInfoConfigFile), cfg.Files().GetConfigurationFilePath()));
  std::vector<configuration::Autocomplete> shells = cfg.AutocompleteShells();
  std::stable_sort(shells.begin(), shells.end(),
                   [](const auto& a, const auto& b) { return a.ShellType < b.ShellType; });
  for (const auto& shell : shells) {
    lines.push_back(
        labelled(Sprintf(HelpClientInfoAutocompleteShells, shell.ShellType), shell.RcFilePath));
  }
  if (cfg.SessionID().empty()) {
    lines.push_back("");
    lines.push_back(Sprintf(HelpNotLoggedIn));
  }
  if (const std::string target = BuildTargetInformation(cfg); !target.empty()) {
    lines.push_back("");
    lines.push_back(target);
  }
  return lines;
}

std::string BuildClientInformationJSON(const configuration::Reader& cfg,
                                       command::cache::MetadataCache& metadata) {
  json::Writer out(json::WriteOptions{2, false});
  out.BeginObject();
  out.Key("client").BeginObject();
  out.Key("name").String(client::ProductName());
  out.Key("version").String(client::Version());
  out.EndObject();
  out.Key("server").BeginObject();
  out.Key("url").String(cfg.ServerURL());
  out.Key("version");
  if (const std::string version = metadata.GetCachedMetadataServerVersion(); version.empty()) {
    out.Null();
  } else {
    out.String(version);
  }
  out.EndObject();
  out.Key("user");
  if (cfg.AuthenticationMail().empty()) {
    out.Null();
  } else {
    out.BeginObject();
    out.Key("mail").String(cfg.AuthenticationMail());
    out.Key("issuer");
    if (cfg.AuthenticationIssuer().empty()) {
      out.Null();
    } else {
      out.String(cfg.AuthenticationIssuer());
    }
    out.EndObject();
  }
  out.Key("configurationFile").String(cfg.Files().GetConfigurationFilePath());
  std::vector<configuration::Autocomplete> shells = cfg.AutocompleteShells();
  std::stable_sort(shells.begin(), shells.end(),
                   [](const auto& a, const auto& b) { return a.ShellType < b.ShellType; });
  out.Key("autocomplete").BeginArray();
  for (const auto& shell : shells) {
    out.BeginObject();
    out.Key("shell").String(shell.ShellType);
    out.Key("rcFile").String(shell.RcFilePath);
    out.EndObject();
  }
  out.EndArray();
  out.Key("loggedIn").Bool(!cfg.SessionID().empty());
  out.Key("target");
  WriteTargetJSON(out, cfg);
  out.EndObject();
  // Names and paths may hold anything: made safe for the terminal (JSON
  // keeps its meaning).
  return terminal::SanitizeText(out.str());
}

std::vector<std::string> BuildClientInformation(const run::Context& ctx) {
  return buildClientInformation(ctx.configuration, ctx.metadata);
}

void RefreshMetadataForInformation(const run::Context& ctx) {
  if (ctx.metadata.RefreshMetadata(ctx.configuration.ServerURL())) {
    logger::Log(localize::HelpClientInfoRefreshMetadataFailed);
  }
}

std::vector<std::string> BuildClientInformationRefreshingMetadata(const run::Context& ctx) {
  RefreshMetadataForInformation(ctx);
  return BuildClientInformation(ctx);
}

}  // namespace zorv::interactive
