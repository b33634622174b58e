#include "autocomplete/enablement/enablement.h"

#include <cstdlib>
#include <optional>

#include "autocomplete/enablement/rc_file.h"
#include "autocomplete/enablement/scripts.h"
#include "platform/folders.h"
#include "storage/configuration/configuration.h"
#include "storage/file/lock.h"
#include "storage/file/path.h"
#include "storage/file/storage.h"
#include "support/localize/localize.h"
#include "support/logger/logger.h"

namespace zorv::enablement {
namespace {

// A regular file, with a trace line either way.
bool isFile(const std::string& path) {
  const bool found = IsRegularFile(path);
  logger::Logf(
      found ? localize::EnableAutocompleteFileFound : localize::EnableAutocompleteFileNotFound,
      path);
  return found;
}

std::string joinLines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) {
    if (!out.empty()) out.push_back('\n');
    out += line;
  }
  return out;
}

bool holdsBlock(std::string_view content) {
  const int begin = rctext::FindLine(content, 0, kBeginMarker);
  return begin >= 0 && rctext::FindLine(content, begin + 1, kEndMarker) >= 0;
}

// The content without the lines of the earlier form and without the first
// marked block (from the begin marker to the first end marker after it).
std::string withoutIntegration(std::string_view content) {
  std::string out = rctext::RemoveLines(content, [](int, std::string_view line) {
    return line.find(kLegacyLineMark) != std::string_view::npos;
  });
  const int begin = rctext::FindLine(out, 0, kBeginMarker);
  if (begin < 0) return out;
  const int end = rctext::FindLine(out, begin, kEndMarker);
  if (end <= begin) return out;
  return rctext::RemoveLines(
      out, [&](int index, std::string_view) { return index >= begin && index <= end; });
}

// Whether Migrate has anything to do for the entries.
bool needsRepair(const std::vector<configuration::Autocomplete>& entries) {
  const auto& shells = AutocompleteShellMap();
  for (const configuration::Autocomplete& entry : entries) {
    if (!IsRegularFile(entry.RcFilePath)) return true;
    if (shells.contains(entry.ShellType) && !IsInstalled(entry.RcFilePath)) return true;
  }
  return false;
}

}  // namespace

const std::map<std::string, SetupInfo, std::less<>>& AutocompleteShellMap() {
  static const std::map<std::string, SetupInfo, std::less<>> shells{
      {"bash",
       {BashScript(),
        {"eval \"$(zorv --autocomplete=init:bash)\""},
        {".bash_profile", ".bashrc", ".profile"},
        "bash"}},
      {"zsh",
       {ZshScript(),
        {"eval \"$(zorv --autocomplete=init:zsh)\""},
        {".zshrc", ".zprofile", ".zshenv", ".profile"},
        "zsh"}},
      {"powershell",
       {PowershellScript(),
        {"(zorv --autocomplete=init:powershell) | out-string | Invoke-Expression"},
        {"Documents/WindowsPowerShell/Microsoft.PowerShell_profile.ps1",
         "Documents/WindowsPowerShell/Profile.ps1"},
        "powershell"}},
      {"pwsh",
       {PowershellScript(),
        {"(zorv --autocomplete=init:powershell) | out-string | Invoke-Expression"},
        {"Documents/PowerShell/Microsoft.PowerShell_profile.ps1",
         "Documents/PowerShell/Profile.ps1"},
        "pwsh"}},
  };
  return shells;
}

bool IsInstalled(const std::string& path) {
  if (!isFile(path)) return false;
  usererr::Result<std::string> content = ReadRcFile(path);
  return content.ok() && holdsBlock(*content);
}

usererr::MaybeError Install(const std::vector<std::string>& rcLines, const std::string& path) {
  if (!isFile(path)) return usererr::NewErrorS("");
  usererr::Result<std::string> content = ReadRcFile(path);
  if (!content) return content.error();
  if (holdsBlock(*content)) return std::nullopt;
  std::vector<std::string> block{std::string(kBeginMarker)};
  block.insert(block.end(), rcLines.begin(), rcLines.end());
  block.emplace_back(kEndMarker);
  return WriteRcFile(path, rctext::AppendLines(*content, joinLines(block)));
}

usererr::MaybeError Uninstall(const std::string& path) {
  if (!isFile(path)) return std::nullopt;
  usererr::Result<std::string> content = ReadRcFile(path);
  if (!content) return content.error();
  const std::string edited = withoutIntegration(*content);
  if (edited == *content) return std::nullopt;
  return WriteRcFile(path, edited);
}

std::string getUserHomeDir() {
  if (const char* home = std::getenv("ZORV_USERHOME"); home != nullptr && *home != '\0') {
    return home;
  }
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
  return platform::RecordedHomeFolder();
}

std::string GetRcFilePath(std::string_view name) {
  const std::string home = getUserHomeDir();
  // "~/" as a shell would read it.
  if (name.substr(0, 2) == "~/") return file::Join(home, name.substr(2));
  if (name.substr(0, home.size()) == home) return std::string(name);
  return file::Join(home, name);
}

bool HoldsIntegration(const std::string& path) {
  if (!isFile(path)) return false;
  usererr::Result<std::string> content = ReadRcFile(path);
  return content.ok() && withoutIntegration(*content) != *content;
}

file::ExclusiveLock LockInstallations() {
  return file::ExclusiveLock(
      file::LockFilePath(file::CliFilesStorage().GetConfigurationFilePath()));
}

usererr::MaybeError Migrate(configuration::ReadWriter& config) {
  (void)file::CliFilesStorage().RemoveAutocompleteFolder();
  // The usual case, every installation whole, takes no lock and writes
  // nothing.
  if (!needsRepair(config.AutocompleteShells())) return std::nullopt;
  const file::ExclusiveLock lock = LockInstallations();
  // Another run may have enabled or disabled a shell since this one loaded
  // the configuration: the repair works on what is saved now.
  if (usererr::MaybeError e = config.Save()) return e;
  // A copy: forgetting an entry changes the configuration's list.
  const std::vector<configuration::Autocomplete> entries = config.AutocompleteShells();
  usererr::MaybeError saveError;
  const auto& shells = AutocompleteShellMap();
  for (const configuration::Autocomplete& entry : entries) {
    if (!isFile(entry.RcFilePath)) {
      // Forgetting the entry saves the configuration.
      if (auto e = config.DeleteAutocompleteConfiguration(entry.ShellType)) saveError = e;
      continue;
    }
    const auto shell = shells.find(entry.ShellType);
    if (shell == shells.end() || IsInstalled(entry.RcFilePath)) continue;
    (void)Uninstall(entry.RcFilePath);
    (void)Install(shell->second.RcFileLines, entry.RcFilePath);
  }
  return saveError;
}

}  // namespace zorv::enablement
