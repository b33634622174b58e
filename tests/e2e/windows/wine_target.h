#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "harness.h"

// The program the Windows end-to-end suite runs: zorv.exe under Wine, in a
// Wine prefix of the suite's own (made once, in a temporary folder, and its
// server ended afterwards), or, to check the suite's own logic, the Linux
// zorv of this build with the same cases (the Windows-only checks skip).
namespace zorv::e2e::windows {

class Target {
 public:
  // The target chosen by the environment: ZORV_WINDOWS_EXE names zorv.exe;
  // without it ZORV_WINDOWS_E2E_NATIVE=1 chooses the Linux zorv. Null when
  // neither is given; `why` then says what is missing.
  static std::unique_ptr<Target> FromEnvironment(std::string& why);
  ~Target();
  Target(const Target&) = delete;
  Target& operator=(const Target&) = delete;

  // Makes the Wine prefix and starts its server (nothing natively); false
  // with `error` set when that fails.
  bool Prepare(std::string& error);

  bool UnderWine() const { return !exe_.empty(); }
  const std::string& Exe() const { return exe_; }
  const std::string& Prefix() const { return prefix_; }
  double PrepareSeconds() const { return prepareSeconds_; }

  // A path of this machine as the program sees it: "Z:\tmp\..." under Wine,
  // unchanged natively.
  std::string ProgramPath(const std::string& unixPath) const;
  // A path the program names ("C:\users\...", "Z:\tmp\...") as a path of
  // this machine; unchanged natively.
  std::string MachinePath(const std::string& programPath) const;

  // Runs zorv with `home`'s environment plus `extra` (an empty value removes
  // a variable), the Wine variables under Wine, and standard input `input`
  // (closed when absent); standard output and error are pipes.
  RunOutput Zorv(const TempHome& home, const std::vector<std::string>& args,
                 const std::map<std::string, std::string>& extra = {},
                 const std::optional<std::string>& input = std::nullopt) const;

  // Runs zorv on a pseudo-terminal, with the environment as Zorv gives it.
  // Under Wine the terminal becomes zorv.exe's console.
  std::unique_ptr<PtySession> Pty(const TempHome& home, const std::vector<std::string>& args,
                                  const std::map<std::string, std::string>& extra,
                                  const PtySession::Options& options) const;

  // The helper program wincheck.exe under Wine (Windows only).
  RunOutput WinCheck(const std::vector<std::string>& args) const;

  // The per-user roaming and local application data folders of the prefix
  // (under Wine), or the XDG folders of `home` (natively), as paths of this
  // machine.
  std::string ConfigRoot(const TempHome& home) const;
  std::string CacheRoot(const TempHome& home) const;
  // The roaming application data folder as the program names it (Wine).
  const std::string& ProgramConfigRoot() const { return roaming_; }

 private:
  Target() = default;
  std::map<std::string, std::string> wineEnv() const;

  std::string exe_;
  std::string wine_;
  std::string wineserver_;
  std::string tempDir_;
  std::string prefix_;
  std::string roaming_;  // as the program names them
  std::string local_;
  double prepareSeconds_ = 0;
};

// The target of this run of the suite (set by main before the tests).
const Target& TheTarget();
void SetTarget(Target* target);

// The cache folder name of a configuration file given to the program as
// `programPath`: the first half of the SHA-256 digest of that path, in hex.
std::string CacheFolderName(const std::string& programPath);

}  // namespace zorv::e2e::windows
