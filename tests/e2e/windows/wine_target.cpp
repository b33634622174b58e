#include "wine_target.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>

namespace zorv::e2e::windows {
namespace {

Target* theTarget = nullptr;

// What ends the Wine server and removes the prefix when the suite is
// stopped by a signal (interrupted, a closed output pipe): a shell command
// made before the first Wine program runs, so that the handler only forks
// and executes.
std::string cleanupCommand;
std::vector<char*> cleanupArgv;

extern "C" void OnTerminatingSignal(int signal) {
  const pid_t pid = fork();
  if (pid == 0) {
    execv(cleanupArgv[0], cleanupArgv.data());
    _exit(127);
  }
  if (pid > 0) waitpid(pid, nullptr, 0);
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

void cleanUpOnSignals(const std::string& wineserver, const std::string& prefix,
                      const std::string& folder) {
  cleanupCommand = "WINEPREFIX='" + prefix + "' '" + wineserver + "' -k; rm -rf '" + folder + "'";
  static char shell[] = "/bin/sh";
  static char option[] = "-c";
  cleanupArgv = {shell, option, cleanupCommand.data(), nullptr};
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
    std::signal(signal, OnTerminatingSignal);
  }
}

std::string envOr(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0' ? value : fallback;
}

// Runs a program with standard input, output and error on /dev/null, so that
// a server it leaves running holds none of the test's pipes; waits for it
// up to `timeout`. Its exit code, or -1.
int runQuietly(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
               std::chrono::seconds timeout) {
  std::vector<std::string> envStrings;
  for (const auto& [k, v] : env) envStrings.push_back(k + "=" + v);
  std::vector<char*> a;
  for (const std::string& s : argv) a.push_back(const_cast<char*>(s.c_str()));
  a.push_back(nullptr);
  std::vector<char*> e;
  for (const std::string& s : envStrings) e.push_back(const_cast<char*>(s.c_str()));
  e.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    setsid();
    execve(a[0], a.data(), e.data());
    _exit(127);
  }
  if (pid < 0) return -1;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    int status = 0;
    const pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (r < 0 || std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

std::string valueOf(const std::string& lines, const std::string& key) {
  std::istringstream in(lines);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(key + "=", 0) == 0) {
      std::string value = line.substr(key.size() + 1);
      while (!value.empty() && value.back() == '\r') value.pop_back();
      return value;
    }
  }
  return "";
}

}  // namespace

const Target& TheTarget() { return *theTarget; }
void SetTarget(Target* target) { theTarget = target; }

std::unique_ptr<Target> Target::FromEnvironment(std::string& why) {
  std::unique_ptr<Target> target(new Target());
  target->exe_ = envOr("ZORV_WINDOWS_EXE", "");
  if (!target->exe_.empty()) {
    target->exe_ = std::filesystem::absolute(target->exe_).string();
    target->wine_ = envOr("ZORV_WINE", ZORV_E2E_WINE);
    target->wineserver_ = envOr("ZORV_WINESERVER", ZORV_E2E_WINESERVER);
    return target;
  }
  if (envOr("ZORV_WINDOWS_E2E_NATIVE", "") == "1") return target;
  why =
      "ZORV_WINDOWS_EXE is not set: give it the zorv.exe to test under Wine "
      "(scripts/windows-e2e.sh does), or set ZORV_WINDOWS_E2E_NATIVE=1 to run the cases "
      "against this build's Linux zorv";
  return nullptr;
}

Target::~Target() {
  if (!prefix_.empty()) {
    runQuietly({wineserver_, "-k"}, wineEnv(), std::chrono::seconds(30));
    std::error_code ec;
    std::filesystem::remove_all(tempDir_, ec);
  }
}

std::map<std::string, std::string> Target::wineEnv() const {
  std::map<std::string, std::string> env{
      {"WINEPREFIX", prefix_},
      {"WINEDEBUG", "-all"},
      // Never offer to install Mono or Gecko.
      {"WINEDLLOVERRIDES", "mscoree,mshtml="},
      {"HOME", tempDir_},
      {"PATH", "/usr/local/bin:/usr/bin:/bin"},
      {"LANG", "C.UTF-8"},
  };
  if (const char* user = std::getenv("USER")) env["USER"] = user;
  return env;
}

bool Target::Prepare(std::string& error) {
  if (!UnderWine()) return true;
  if (!FileExists(exe_)) {
    error = "ZORV_WINDOWS_EXE names no file: " + exe_;
    return false;
  }
  if (!FileExists(wine_) || !FileExists(wineserver_)) {
    error = "Wine was not found (" + wine_ + ", " + wineserver_ +
            "); set ZORV_WINE and ZORV_WINESERVER or install wine64";
    return false;
  }
  const auto start = std::chrono::steady_clock::now();
  std::string tmpl = (std::filesystem::temp_directory_path() / "zorv-wine-XXXXXX").string();
  if (mkdtemp(tmpl.data()) == nullptr) {
    error = "no temporary folder for the Wine prefix";
    return false;
  }
  tempDir_ = tmpl;
  prefix_ = tempDir_ + "/prefix";
  std::filesystem::create_directories(prefix_);
  cleanUpOnSignals(wineserver_, prefix_, tempDir_);
  // A persistent server for the whole suite: every run of zorv.exe finds it
  // ready instead of starting (and later ending) one of its own.
  runQuietly({wineserver_, "-p"}, wineEnv(), std::chrono::seconds(30));
  const int boot = runQuietly({wine_, "wineboot", "--init"}, wineEnv(), std::chrono::seconds(180));
  if (boot != 0) {
    error = "wineboot --init failed with exit code " + std::to_string(boot);
    return false;
  }
  const RunOutput folders = WinCheck({"folders"});
  roaming_ = valueOf(folders.out, "roaming");
  local_ = valueOf(folders.out, "local");
  if (folders.exitCode != 0 || roaming_.empty() || local_.empty()) {
    error = "wincheck folders failed (" + std::to_string(folders.exitCode) + "): " + folders.out +
            folders.err;
    return false;
  }
  prepareSeconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return true;
}

std::string Target::ProgramPath(const std::string& unixPath) const {
  if (!UnderWine()) return unixPath;
  std::string path = "Z:" + unixPath;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

std::string Target::MachinePath(const std::string& programPath) const {
  if (!UnderWine() || programPath.size() < 2 || programPath[1] != ':') return programPath;
  std::string path = programPath.substr(2);
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  const char drive = static_cast<char>(std::tolower(static_cast<unsigned char>(programPath[0])));
  if (drive == 'z') return path;
  return prefix_ + "/drive_" + std::string(1, drive) + path;
}

RunOutput Target::Zorv(const TempHome& home, const std::vector<std::string>& args,
                       const std::map<std::string, std::string>& extra,
                       const std::optional<std::string>& input) const {
  if (!UnderWine()) return RunProgram(ZorvBinary(), args, home.Env(extra), input);
  std::map<std::string, std::string> all = wineEnv();
  for (const auto& [k, v] : extra) all[k] = v;
  std::map<std::string, std::string> env = home.Env(all);
  std::vector<std::string> wineArgs{exe_};
  wineArgs.insert(wineArgs.end(), args.begin(), args.end());
  return RunProgram(wine_, wineArgs, env, input);
}

std::unique_ptr<PtySession> Target::Pty(const TempHome& home, const std::vector<std::string>& args,
                                        const std::map<std::string, std::string>& extra,
                                        const PtySession::Options& options) const {
  if (!UnderWine()) {
    return std::make_unique<PtySession>(ZorvBinary(), args, home.Env(extra), options);
  }
  std::map<std::string, std::string> all = wineEnv();
  for (const auto& [k, v] : extra) all[k] = v;
  std::vector<std::string> wineArgs{exe_};
  wineArgs.insert(wineArgs.end(), args.begin(), args.end());
  return std::make_unique<PtySession>(wine_, wineArgs, home.Env(all), options);
}

RunOutput Target::WinCheck(const std::vector<std::string>& args) const {
  std::vector<std::string> wineArgs{ZORV_E2E_WINCHECK};
  wineArgs.insert(wineArgs.end(), args.begin(), args.end());
  return RunProgram(wine_, wineArgs, wineEnv());
}

std::string Target::ConfigRoot(const TempHome& home) const {
  return UnderWine() ? MachinePath(roaming_) : home.ConfigHome();
}

std::string Target::CacheRoot(const TempHome& home) const {
  return UnderWine() ? MachinePath(local_) : home.CacheHome();
}

std::string CacheFolderName(const std::string& programPath) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(programPath.data(), programPath.size(), digest, &length, EVP_sha256(), nullptr);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < 16; ++i) {
    hex.push_back(kHex[digest[i] >> 4]);
    hex.push_back(kHex[digest[i] & 0xf]);
  }
  return hex;
}

}  // namespace zorv::e2e::windows
