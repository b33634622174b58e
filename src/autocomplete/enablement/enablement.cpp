#include "autocomplete/enablement/enablement.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>

#include "autocomplete/enablement/rc_file.h"
#include "autocomplete/enablement/scripts.h"
#include "platform/environment.h"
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

constexpr std::string_view kLoadingOption = "--autocomplete=init:";

// The script that a loading line names: the word after
// "--autocomplete=init:"; empty when the line names none. The rest of the
// line may differ from what was installed (a full path to the program).
std::string_view scriptNamedBy(std::string_view line) {
  const size_t at = line.find(kLoadingOption);
  if (at == std::string_view::npos) return {};
  const std::string_view rest = line.substr(at + kLoadingOption.size());
  size_t length = 0;
  while (length < rest.size() && (std::isalnum(static_cast<unsigned char>(rest[length])) != 0 ||
                                  rest[length] == '_' || rest[length] == '-')) {
    ++length;
  }
  return rest.substr(0, length);
}

// The lines of one marked block, markers included.
struct MarkedBlock {
  int begin;
  int end;
};

std::vector<MarkedBlock> markedBlocks(const std::vector<std::string_view>& lines) {
  std::vector<MarkedBlock> blocks;
  int open = -1;  // the begin line of the block being read
  for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
    const std::string_view line = lines[static_cast<size_t>(i)];
    if (line.find(kBeginMarker) != std::string_view::npos) {
      open = i;
    } else if (open >= 0 && line.find(kEndMarker) != std::string_view::npos) {
      blocks.push_back({open, i});
      open = -1;
    }
  }
  return blocks;
}

// Whether the block is the one of the shell whose lines are rcLines.
bool isShellsBlock(const std::vector<std::string_view>& lines, const MarkedBlock& block,
                   const std::vector<std::string>& rcLines) {
  const auto inner = [&](const auto& matches) {
    for (int i = block.begin + 1; i < block.end; ++i) {
      if (matches(lines[static_cast<size_t>(i)])) return true;
    }
    return false;
  };
  std::vector<std::string_view> scripts;
  for (const std::string& rcLine : rcLines) {
    if (const std::string_view script = scriptNamedBy(rcLine); !script.empty()) {
      scripts.push_back(script);
    }
  }
  if (!scripts.empty()) {
    return inner([&](std::string_view line) {
      const std::string_view named = scriptNamedBy(line);
      return !named.empty() && std::find(scripts.begin(), scripts.end(), named) != scripts.end();
    });
  }
  if (rcLines.empty()) return false;
  for (const std::string& rcLine : rcLines) {
    if (!inner(
            [&](std::string_view line) { return line.find(rcLine) != std::string_view::npos; })) {
      return false;
    }
  }
  return true;
}

bool holdsBlock(std::string_view content, const std::vector<std::string>& rcLines) {
  const std::vector<std::string_view> lines = rctext::Lines(content);
  for (const MarkedBlock& block : markedBlocks(lines)) {
    if (isShellsBlock(lines, block, rcLines)) return true;
  }
  return false;
}

// The content without the lines of the earlier form and without the shell's
// blocks.
std::string withoutIntegration(std::string_view content, const std::vector<std::string>& rcLines) {
  std::string out = rctext::RemoveLines(content, [](int, std::string_view line) {
    return line.find(kLegacyLineMark) != std::string_view::npos;
  });
  const std::vector<std::string_view> lines = rctext::Lines(out);
  std::vector<MarkedBlock> remove;
  for (const MarkedBlock& block : markedBlocks(lines)) {
    if (isShellsBlock(lines, block, rcLines)) remove.push_back(block);
  }
  if (remove.empty()) return out;
  return rctext::RemoveLines(out, [&](int index, std::string_view) {
    return std::any_of(remove.begin(), remove.end(), [&](const MarkedBlock& block) {
      return index >= block.begin && index <= block.end;
    });
  });
}

// Whether Migrate has anything to do for the entries.
bool needsRepair(const std::vector<configuration::Autocomplete>& entries) {
  const auto& shells = AutocompleteShellMap();
  for (const configuration::Autocomplete& entry : entries) {
    if (!IsRegularFile(entry.RcFilePath)) return true;
    const auto shell = shells.find(entry.ShellType);
    if (shell != shells.end() && !IsInstalled(shell->second.RcFileLines, entry.RcFilePath)) {
      return true;
    }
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
      // fish loads a file of its completions folder when a command's
      // arguments are first completed, so the block goes into a file of its
      // own there: nothing runs at shell start, and removing it leaves the
      // user's config.fish alone.
      {"fish",
       {FishScript(),
        {"zorv --autocomplete=init:fish | source"},
        {".config/fish/completions/zorv.fish"},
        "fish"}},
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

bool IsInstalled(const std::vector<std::string>& rcLines, const std::string& path) {
  if (!isFile(path)) return false;
  usererr::Result<std::string> content = ReadRcFile(path);
  return content.ok() && holdsBlock(*content, rcLines);
}

usererr::MaybeError Install(const std::vector<std::string>& rcLines, const std::string& path) {
  if (!isFile(path)) return usererr::NewErrorS("");
  usererr::Result<std::string> content = ReadRcFile(path);
  if (!content) return content.error();
  if (holdsBlock(*content, rcLines)) return std::nullopt;
  std::vector<std::string> block{std::string(kBeginMarker)};
  block.insert(block.end(), rcLines.begin(), rcLines.end());
  block.emplace_back(kEndMarker);
  return WriteRcFile(path, rctext::AppendLines(*content, joinLines(block)));
}

usererr::MaybeError Uninstall(const std::vector<std::string>& rcLines, const std::string& path) {
  if (!isFile(path)) return std::nullopt;
  usererr::Result<std::string> content = ReadRcFile(path);
  if (!content) return content.error();
  const std::string edited = withoutIntegration(*content, rcLines);
  if (edited == *content) return std::nullopt;
  return WriteRcFile(path, edited);
}

std::string getUserHomeDir() {
  if (auto home = platform::GetEnvironment("ZORV_USERHOME"); home && !home->empty()) {
    return *home;
  }
  if (auto home = platform::GetEnvironment("HOME"); home && !home->empty()) return *home;
  return platform::RecordedHomeFolder();
}

std::string FishCompletionsFile() {
  // fish's configuration folder follows XDG_CONFIG_HOME when it is set.
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && config[0] == '/') {
    return file::Join(file::Join(config, "fish/completions"), "zorv.fish");
  }
  return GetRcFilePath(".config/fish/completions/zorv.fish");
}

std::string GetRcFilePath(std::string_view name) {
  const std::string home = getUserHomeDir();
  // "~/" as a shell would read it.
  if (name.substr(0, 2) == "~/") return file::Join(home, name.substr(2));
  if (name.substr(0, home.size()) == home) return std::string(name);
  return file::Join(home, name);
}

bool HoldsIntegration(const std::vector<std::string>& rcLines, const std::string& path) {
  if (!isFile(path)) return false;
  usererr::Result<std::string> content = ReadRcFile(path);
  return content.ok() && withoutIntegration(*content, rcLines) != *content;
}

file::ExclusiveLock LockInstallations(const configuration::Reader& config) {
  return file::ExclusiveLock(file::LockFilePath(config.Files().GetConfigurationFilePath()));
}

usererr::MaybeError Migrate(configuration::ReadWriter& config) {
  (void)config.Files().RemoveAutocompleteFolder();
  // The usual case, every installation whole, takes no lock and writes
  // nothing.
  if (!needsRepair(config.AutocompleteShells())) return std::nullopt;
  const file::ExclusiveLock lock = LockInstallations(config);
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
    if (shell == shells.end() || IsInstalled(shell->second.RcFileLines, entry.RcFilePath)) continue;
    (void)Uninstall(shell->second.RcFileLines, entry.RcFilePath);
    (void)Install(shell->second.RcFileLines, entry.RcFilePath);
  }
  return saveError;
}

}  // namespace zorv::enablement
