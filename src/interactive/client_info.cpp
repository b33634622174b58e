#include "interactive/client_info.h"

#include <algorithm>

#include "command/cache/cache.h"
#include "interactive/target_info.h"
#include "storage/file/storage.h"
#include "support/localize/localize.h"
#include "support/logger/logger.h"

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

std::string serverVersionText() {
  std::string version = command::cache::GetCachedMetadataServerVersion();
  return version.empty() ? std::string(kUnknownServerVersion) : version;
}

}  // namespace

std::string makeUserInfo(const configuration::Reader& cfg) {
  std::string mail = cfg.AuthenticationMail();
  const std::string issuer = cfg.AuthenticationIssuer();
  if (issuer.empty()) return mail;
  return localize::Sprintf(localize::HelpClientInfoIssuer, mail, issuer);
}

std::vector<std::string> buildClientInformation(const configuration::Reader& cfg) {
  using namespace localize;  // NOLINT: the catalogue entries
  std::vector<std::string> lines;
  lines.push_back(labelled(
      Sprintf(HelpClientInfoCliServerUrl),
      Sprintf(HelpClientInfoCliServerUrlAndVersion, cfg.ServerURL(), serverVersionText())));
  if (const std::string user = makeUserInfo(cfg); !user.empty()) {
    lines.push_back(labelled(Sprintf(HelpClientInfoUser), user));
  }
  lines.push_back(labelled(Sprintf(HelpClientInfoConfigFile),
                           file::CliFilesStorage().GetConfigurationFilePath()));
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

std::vector<std::string> BuildClientInformation(const run::Context& ctx) {
  return buildClientInformation(ctx.configuration);
}

std::vector<std::string> BuildClientInformationRefreshingMetadata(const run::Context& ctx) {
  if (command::cache::RefreshMetadata(ctx.configuration.ServerURL())) {
    logger::Log(localize::HelpClientInfoRefreshMetadataFailed);
  }
  return BuildClientInformation(ctx);
}

}  // namespace zorv::interactive
