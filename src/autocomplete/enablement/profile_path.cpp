#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "autocomplete/enablement/enablement.h"
#include "support/localize/localize.h"
#include "support/logger/logger.h"

extern char** environ;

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
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
    error = std::strerror(errno);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> args{program, "-NoProfile", "-Command", "$Profile"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int spawned =
      ::posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  if (spawned != 0) {
    ::close(pipeFds[0]);
    error = std::strerror(spawned);
    return false;
  }
  const auto deadline = std::chrono::steady_clock::now() + kProfileQueryTimeout;
  std::string output;
  bool timedOut = false;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timedOut = true;
      break;
    }
    pollfd p{pipeFds[0], POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      timedOut = ready == 0;
      break;
    }
    char buffer[4096];
    const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    output.append(buffer, static_cast<size_t>(n));
  }
  ::close(pipeFds[0]);
  if (timedOut) ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (timedOut) {
    error = std::strerror(ETIMEDOUT);
    return false;
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    error = "exit status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    return false;
  }
  out = trimmed(output);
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
