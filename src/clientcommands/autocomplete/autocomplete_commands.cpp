#include "clientcommands/autocomplete/autocomplete_commands.h"

#include <cstring>

#include "autocomplete/enablement/enablement.h"
#include "autocomplete/enablement/rc_file.h"
#include "command/execution/accessor.h"
#include "interactive/numbered_selection.h"
#include "platform/files.h"
#include "storage/configuration/configuration.h"
#include "storage/file/io.h"
#include "storage/file/lock.h"
#include "storage/file/path.h"
#include "storage/file/storage.h"
#include "support/localize/localize.h"
#include "terminal/input/input.h"
#include "terminal/printer/stream.h"

namespace zorv::clientcommands {
namespace {

constexpr std::string_view kObjectType = "autocomplete";
constexpr std::string_view kShellParameter = "shell";

void println(const std::string& text) { printer::Fprintln(printer::Console(), text); }

result::RunResult notImplemented() {
  return result::Error(usererr::NewError(localize::AppErrorNotImplemented)).Build();
}

// The result of the work: its output, or its error's plain message.
result::RunResult toRunResult(const usererr::Result<std::string>& outcome) {
  if (outcome.ok()) return result::Ok(*outcome).Build();
  const usererr::Error& e = outcome.error();
  return result::Error(usererr::Error(e.Message(), e.ExitCode())).Build();
}

std::vector<rcFileOption> selectableRcFiles(const enablement::SetupInfo& shell) {
  std::vector<std::string> paths;
  if (shell.ShellType == "powershell" || shell.ShellType == "pwsh") {
    if (std::string profile = enablement::GetShellSpecificProfileFilePath(shell.ShellType);
        !profile.empty()) {
      paths.push_back(std::move(profile));
    }
  }
  if (shell.ShellType == "fish") paths.push_back(enablement::FishCompletionsFile());
  // Without a PowerShell to ask, its usual profile files are offered.
  if (paths.empty()) {
    for (const std::string& name : shell.RcFiles) paths.push_back(enablement::GetRcFilePath(name));
  }
  std::vector<rcFileOption> options;
  for (std::string& path : paths) {
    const bool exists = enablement::IsRegularFile(path);
    options.push_back({std::move(path), exists});
  }
  return options;
}

usererr::Result<std::string> promptForCustomRcFilePath() {
  input::Prompt prompt;
  prompt.Reader = input::ClearTextInputReader;
  prompt.PromptPrefix = localize::Sprintf(localize::AutocompleteEnterCustomFullPath);
  prompt.MissingValueMessage = localize::Sprintf(localize::InputErrorEmptyValue);
  prompt.DoTrim = true;
  prompt.AllowEmptyValue = false;
  usererr::Result<std::string> answer = interactive::readPromptInput(prompt);
  if (!answer) return answer.error();
  return enablement::GetRcFilePath(*answer);
}

usererr::Result<std::string> promptForRcFileSelection(const std::vector<rcFileOption>& options) {
  std::optional<int> defaultNumber;
  for (size_t i = 0; i < options.size(); ++i) {
    if (options[i].exists) {
      defaultNumber = static_cast<int>(i + 1);
      break;
    }
  }
  for (;;) {
    println(localize::Sprintf(localize::AutocompleteSelectionMessage));
    for (size_t i = 0; i < options.size(); ++i) {
      const std::string number = std::to_string(i + 1);
      println(options[i].exists
                  ? number + ": " + options[i].path + " " +
                        localize::Sprintf(localize::EnableAutocompleteFileFoundIndicator)
                  : number + ": " + options[i].path);
    }
    println(std::to_string(options.size() + 1) + ": " +
            localize::Sprintf(localize::AutocompleteOptionForCustomPath));
    input::Prompt prompt;
    prompt.Reader = input::ClearTextInputReader;
    prompt.PromptPrefix = localize::Sprintf(localize::AutocompleteChooseRcfile);
    if (defaultNumber) prompt.PromptPrefix += " [" + std::to_string(*defaultNumber) + "]";
    prompt.DoTrim = true;
    prompt.AllowEmptyValue = true;
    usererr::Result<std::string> answer = interactive::readPromptInput(prompt);
    if (!answer) return answer.error();
    std::string chosen = *answer;
    if (chosen.empty() && defaultNumber) chosen = std::to_string(*defaultNumber);
    const std::optional<int> number = validateRcFileSelection(chosen, options);
    if (!number) {
      println(localize::Sprintf(localize::EnableAutocompleteInvalidOptionMessage));
      continue;
    }
    if (*number == static_cast<int>(options.size()) + 1) return promptForCustomRcFilePath();
    return options[static_cast<size_t>(*number - 1)].path;
  }
}

usererr::Error createError(const std::string& path, int error) {
  return usererr::NewError(localize::EnableCreateRcFileError, path, std::strerror(error));
}

usererr::MaybeError ensureRcFileExists(const std::string& path) {
  const file::FileKind kind = file::IsFileOrDirectory(path);
  if (kind.isFile) return std::nullopt;
  if (kind.isDirectory)
    return usererr::NewFailure(localize::EnableAutocompletePathIsDirectory, path);
  println(localize::Sprintf(localize::EnableAutocompleteFileDoesNotExist, path));
  if (usererr::MaybeError e =
          input::BooleanPrompt(localize::Sprintf(localize::EnableAutocompletePromptCreateFile))) {
    return e;
  }
  const std::string folder = file::Dir(path);
  if (const std::error_code ec = file::MakeDirectories(folder))
    return createError(folder, ec.value());
  // Never truncated: a file that appeared meanwhile keeps its content.
  if (const std::error_code ec = platform::CreateIfMissing(path)) {
    return createError(path, ec.value());
  }
  return std::nullopt;
}

usererr::Result<std::string> installAndUpdateConfiguration(configuration::ReadWriter& config,
                                                           const enablement::SetupInfo& shell,
                                                           const std::string& path) {
  // The block and its entry are written together, over what other runs
  // saved meanwhile.
  const file::ExclusiveLock lock = enablement::LockInstallations(config);
  if (usererr::MaybeError e = config.Save()) return *e;
  if (usererr::MaybeError e = enablement::Install(shell.RcFileLines, path)) return *e;
  if (usererr::MaybeError e = config.SetAutocompleteConfiguration({shell.ShellType, path})) {
    return *e;
  }
  return localize::Sprintf(localize::ClientcommandsSuccessEnableAutocomplete, shell.ShellType,
                           path);
}

// Whether another shell recorded for the file at path loads its script
// through the same block as the shell being disabled.
bool blockServesAnotherEntry(const configuration::Reader& config, const std::string& shell,
                             const std::vector<std::string>& rcLines, const std::string& path) {
  if (rcLines.empty()) return false;
  const auto& shells = enablement::AutocompleteShellMap();
  for (const configuration::Autocomplete& other : config.AutocompleteShells()) {
    if (other.ShellType == shell || other.RcFilePath != path) continue;
    const auto setup = shells.find(other.ShellType);
    if (setup != shells.end() && setup->second.RcFileLines == rcLines) return true;
  }
  return false;
}

}  // namespace

std::optional<int> validateRcFileSelection(const std::string& answer,
                                           const std::vector<rcFileOption>& options) {
  const int count = static_cast<int>(options.size()) + 1;
  if (const std::optional<long long> n = interactive::ParseDecimalInteger(answer)) {
    if (*n >= 1 && *n <= count) return static_cast<int>(*n);
    return std::nullopt;
  }
  for (size_t i = 0; i < options.size(); ++i) {
    if (answer == options[i].path) return static_cast<int>(i + 1);
  }
  if (answer == localize::Sprintf(localize::AutocompleteOptionForCustomPath)) return count;
  return std::nullopt;
}

usererr::Result<std::string> runEnableAutoComplete(
    const run::Context& ctx, const command::ParameterValueAccessor& parameterValues) {
  const std::string shellName = parameterValues.Value(kShellParameter);
  const auto& shells = enablement::AutocompleteShellMap();
  const auto shell = shells.find(shellName);
  if (shell == shells.end()) {
    return usererr::NewFailure(localize::AutocompleteUnknownShellType, shellName);
  }
  const configuration::Reader& config = ctx.configuration;
  if (const auto entry = config.AutocompleteShell(shell->second.ShellType);
      entry && enablement::IsInstalled(shell->second.RcFileLines, entry->RcFilePath)) {
    return usererr::NewFailure(localize::LogAutocompleteAlreadyEnabled, shell->second.ShellType);
  }
  usererr::Result<std::string> path = promptForRcFileSelection(selectableRcFiles(shell->second));
  if (!path) return path.error();
  if (usererr::MaybeError e = ensureRcFileExists(*path)) return *e;
  return installAndUpdateConfiguration(ctx.configuration, shell->second, *path);
}

usererr::Result<std::string> runDisableAutoComplete(
    const run::Context& ctx, const command::ParameterValueAccessor& parameterValues) {
  const std::string shell = parameterValues.Value(kShellParameter);
  configuration::ReadWriter& config = ctx.configuration;
  const std::optional<configuration::Autocomplete> entry = config.AutocompleteShell(shell);
  const auto& shells = enablement::AutocompleteShellMap();
  const auto setup = shells.find(shell);
  // The lines tell this shell's block from other shells' blocks in the same
  // file; for a shell this program does not know, no block is its own.
  const std::vector<std::string> rcLines =
      setup == shells.end() ? std::vector<std::string>{} : setup->second.RcFileLines;
  // Without an entry, an integration that is in one of the shell's usual
  // files (put there by hand, or by a run whose save did not happen) is
  // still removed.
  std::vector<std::string> paths;
  if (entry) {
    paths.push_back(entry->RcFilePath);
  } else if (setup != shells.end()) {
    for (const rcFileOption& option : selectableRcFiles(setup->second)) {
      if (option.exists && enablement::HoldsIntegration(rcLines, option.path)) {
        paths.push_back(option.path);
      }
    }
  }
  if (paths.empty()) {
    return localize::Sprintf(localize::ClientcommandsSuccessDisableAutocompleteNotFound, shell);
  }
  std::string shown;
  for (const std::string& path : paths) shown += (shown.empty() ? "" : ", ") + path;
  println(localize::Sprintf(localize::DisableAutocompleteWillUninstallMessage, shell, shown));
  if (usererr::MaybeError e =
          input::BooleanPrompt(localize::Sprintf(localize::DisableAutocompletePromptContinue))) {
    return *e;
  }
  // The block goes and its entry with it, over what other runs saved
  // meanwhile.
  const file::ExclusiveLock lock = enablement::LockInstallations(config);
  if (usererr::MaybeError e = config.Save()) return *e;
  for (const std::string& path : paths) {
    // powershell and pwsh load the same script through the same block: while
    // the other one is still recorded for the file, the block stays for it.
    if (blockServesAnotherEntry(config, shell, rcLines, path)) continue;
    if (usererr::MaybeError e = enablement::Uninstall(rcLines, path)) return *e;
  }
  if (config.AutocompleteShell(shell)) {
    if (usererr::MaybeError e = config.DeleteAutocompleteConfiguration(shell)) return *e;
  }
  return localize::Sprintf(localize::ClientcommandsSuccessDisableAutocomplete, shell);
}

result::RunResult runEnable(const run::Context& ctx,
                            const command::ParameterValueAccessor& parameterValues,
                            std::string_view objectType) {
  if (objectType != kObjectType) return notImplemented();
  return toRunResult(runEnableAutoComplete(ctx, parameterValues));
}

result::RunResult runDisable(const run::Context& ctx,
                             const command::ParameterValueAccessor& parameterValues,
                             std::string_view objectType) {
  if (objectType != kObjectType) return notImplemented();
  return toRunResult(runDisableAutoComplete(ctx, parameterValues));
}

}  // namespace zorv::clientcommands
