#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "autocomplete/enablement/enablement.h"
#include "platform/process.h"
#include "support/localize/localize.h"
#include "support/logger/logger.h"

namespace zorv::enablement {

namespace {

std::optional<std::string>& profilePathOverride() {
  static std::optional<std::string> path;
  return path;
}

constexpr auto kProfileQueryTimeout = std::chrono::seconds(20);

std::string trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return std::string(text);
}

// Runs `program -NoProfile -Command $Profile` without a shell, with standard
// input and error on /dev/null, and returns its trimmed standard output; the
// error text otherwise.
bool queryProfile(const std::string& program, std::string& out, std::string& error) {
  const platform::RunResult run = platform::RunAndCapture(
      {program, "-NoProfile", "-Command", "$Profile"}, kProfileQueryTimeout);
  if (run.error) {
    error = run.error.message();
    return false;
  }
  if (run.exitStatus != 0) {
    error = "exit status " + std::to_string(run.exitStatus);
    return false;
  }
  out = trimmed(run.output);
  return true;
}

}  // namespace

void SetShellSpecificProfileFilePathForTesting(std::string path) {
  profilePathOverride() = std::move(path);
}

void ResetShellSpecificProfileFilePathForTesting() { profilePathOverride().reset(); }

std::string GetShellSpecificProfileFilePath(std::string_view shellType) {
  if (const auto& path = profilePathOverride()) return *path;
  if (shellType != "powershell" && shellType != "pwsh") return "";
  std::string out;
  std::string error;
  if (!queryProfile(std::string(shellType), out, error)) {
    logger::Logf(localize::LogErrorRetrievingPsProfilePath, error);
    return "";
  }
  return out;
}

}  // namespace zorv::enablement
