#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "storage/configuration/configuration.h"
#include "storage/file/lock.h"
#include "support/usererr/usererr.h"

// What each supported shell needs for command completion: the integration
// script, the lines that load it from the user's start-up file (rc file),
// and where such files usually are. Installs, detects and removes those
// lines between two marker lines, finds the PowerShell profile, and repairs
// older installations.
namespace zorv::enablement {

using ShellType = std::string;

struct SetupInfo {
  std::string_view Command;              // the integration script
  std::vector<std::string> RcFileLines;  // loads the script
  std::vector<std::string> RcFiles;      // candidates, relative to the home folder
  std::string ShellType;
};

inline constexpr std::string_view kBeginMarker =
    "### Begin Ostrel ZORV command line interface autocomplete";
inline constexpr std::string_view kEndMarker =
    "### End Ostrel ZORV command line interface autocomplete";
// Lines of an earlier form of the installation contain this.
inline constexpr std::string_view kLegacyLineMark = "OSTREL_ZORV_CLI_AUTOCOMPLETE";

// The shells by the name the user gives: bash, fish, powershell, pwsh, zsh.
const std::map<std::string, SetupInfo, std::less<>>& AutocompleteShellMap();

// Every shell's block has the same marker lines; a block is told apart by
// the script its loading line names (`--autocomplete=init:NAME`), so that
// the blocks of several shells live side by side in one shared file (such as
// ~/.profile) and each is installed, detected and removed on its own. A block
// reaches from a begin marker line to the first end marker line after it; a
// begin marker line inside it starts the block anew, leaving the earlier,
// unfinished one (and the user's lines after it) alone. The shell's block is
// the one that names the script of its rcLines (powershell and pwsh load the
// same script and so share one block); rcLines naming no script are matched
// line by line.

// Whether the regular file at path holds the block of the shell whose lines
// are rcLines.
bool IsInstalled(const std::vector<std::string>& rcLines, const std::string& path);

// Appends the marked block with the lines to the regular file at path,
// unless that shell's block is there already. A path that is not a regular
// file is an error (exit code 1) without text.
usererr::MaybeError Install(const std::vector<std::string>& rcLines, const std::string& path);

// Removes every line of the earlier form and the shell's blocks; other
// shells' blocks and every other byte stay. Nothing to do for a path that is
// not a regular file.
usererr::MaybeError Uninstall(const std::vector<std::string>& rcLines, const std::string& path);

// Whether the regular file at path holds something that Uninstall removes:
// the shell's block or a line of the earlier form.
bool HoldsIntegration(const std::vector<std::string>& rcLines, const std::string& path);

// The lock under which the configuration is saved. An rc-file edit and the
// configuration change that records it are made together under it, after
// taking over what other runs saved (ReadWriter::Save), so that parallel
// enable, disable and repair runs leave rc files and configuration agreeing.
// The lock nests: the saves made while it is held take it at once.
file::ExclusiveLock LockInstallations(const configuration::Reader& config);

// ZORV_USERHOME when set and not empty, else the user's home folder; empty
// when that is unknown.
std::string getUserHomeDir();

// The full path of an rc file name: the name itself when it begins with the
// home folder, else the name below the home folder.
std::string GetRcFilePath(std::string_view name);

// The file of fish's completions folder that loads zorv's completion:
// $XDG_CONFIG_HOME/fish/completions/zorv.fish, else the same below
// ~/.config (the home folder of getUserHomeDir).
std::string FishCompletionsFile();

// The profile path override (ZORV_SHELL_SPECIFIC_PATH) when set; for
// "powershell" and "pwsh" the $Profile that the shell reports; else empty.
std::string GetShellSpecificProfileFilePath(std::string_view shellType);
void SetShellSpecificProfileFilePathForTesting(std::string path);
// Forgets the override (for tests).
void ResetShellSpecificProfileFilePathForTesting();

// Repairs the installations recorded in `config`: removes
// the scripts folder of older versions, forgets entries whose rc file is
// gone, and installs the block again where it is missing or incomplete.
// When there is something to repair, that happens under
// LockInstallations over the configuration as other runs saved it.
usererr::MaybeError Migrate(configuration::ReadWriter& config);

}  // namespace zorv::enablement
