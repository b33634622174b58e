#include "harness.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace zorv::e2e {
namespace {

using Clock = std::chrono::steady_clock;

std::vector<char*> cStrings(std::vector<std::string>& v) {
  std::vector<char*> out;
  for (auto& s : v) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

std::vector<std::string> envList(const std::map<std::string, std::string>& env) {
  std::vector<std::string> out;
  for (const auto& [k, v] : env) out.push_back(k + "=" + v);
  return out;
}

int waitChild(int pid, Clock::time_point deadline) {
  while (true) {
    int status = 0;
    const int r = waitpid(pid, &status, WNOHANG);
    if (r == pid) {
      if (WIFEXITED(status)) return WEXITSTATUS(status);
      if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
      return -1;
    }
    if (r < 0) return -1;
    if (Clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

}  // namespace

std::string ZorvBinary() { return ZORV_E2E_ZORV_BINARY; }
std::string SandboxBinary() { return ZORV_E2E_SANDBOX_BINARY; }
std::string SourceDir() { return ZORV_E2E_SOURCE_DIR; }

TempHome::TempHome() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "zorv-e2e-XXXXXX").string();
  char* p = mkdtemp(tmpl.data());
  if (p == nullptr) std::abort();
  path_ = p;
  std::filesystem::create_directories(ConfigHome());
  std::filesystem::create_directories(CacheHome());
}

TempHome::~TempHome() {
  std::error_code ec;
  // Folders made read-only by a test must not stop the clean-up.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
  }
  std::filesystem::remove_all(path_, ec);
}

std::map<std::string, std::string> TempHome::Env(
    const std::map<std::string, std::string>& extra) const {
  std::map<std::string, std::string> env{
      {"HOME", path_},
      {"XDG_CONFIG_HOME", ConfigHome()},
      {"XDG_CACHE_HOME", CacheHome()},
      {"PATH", "/usr/local/bin:/usr/bin:/bin"},
      {"LANG", "C.UTF-8"},
      {"TERM", "dumb"},
  };
  for (const auto& [k, v] : extra) {
    if (v.empty() && k != "ZORV_CLIENTCONFIG") {
      env.erase(k);
    } else {
      env[k] = v;
    }
  }
  return env;
}

RunOutput RunProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::map<std::string, std::string>& env,
                     const std::optional<std::string>& input, std::chrono::seconds timeout) {
  int inPipe[2], outPipe[2], errPipe[2];
  if (pipe2(inPipe, O_CLOEXEC) != 0 || pipe2(outPipe, O_CLOEXEC) != 0 ||
      pipe2(errPipe, O_CLOEXEC) != 0) {
    return {};
  }
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<std::string> envv = envList(env);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(inPipe[0], 0);
    dup2(outPipe[1], 1);
    dup2(errPipe[1], 2);
    auto a = cStrings(argv);
    auto e = cStrings(envv);
    execve(program.c_str(), a.data(), e.data());
    _exit(127);
  }
  close(inPipe[0]);
  close(outPipe[1]);
  close(errPipe[1]);
  if (input) {
    signal(SIGPIPE, SIG_IGN);
    std::string data = *input;
    std::thread writer([fd = inPipe[1], data] {
      size_t off = 0;
      while (off < data.size()) {
        const ssize_t n = write(fd, data.data() + off, data.size() - off);
        if (n <= 0) break;
        off += static_cast<size_t>(n);
      }
      close(fd);
    });
    writer.detach();
  } else {
    close(inPipe[1]);
  }
  RunOutput r;
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  const auto deadline = Clock::now() + timeout;
  int open = 2;
  char buf[65536];
  while (open > 0 && Clock::now() < deadline) {
    if (poll(fds, 2, 100) < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n <= 0) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      } else {
        (i == 0 ? r.out : r.err).append(buf, static_cast<size_t>(n));
      }
    }
  }
  for (auto& f : fds) {
    if (f.fd >= 0) close(f.fd);
  }
  r.exitCode = waitChild(pid, deadline + std::chrono::seconds(1));
  return r;
}

RunOutput RunZorv(const TempHome& home, const std::vector<std::string>& args,
                  const std::map<std::string, std::string>& extraEnv,
                  const std::optional<std::string>& input) {
  return RunProgram(ZorvBinary(), args, home.Env(extraEnv), input);
}

std::string Stty(const std::string& path) {
  std::string out;
  FILE* p = popen(("stty -a -F " + path + " 2>&1").c_str(), "r");
  if (p == nullptr) return out;
  char buffer[512];
  size_t n = 0;
  while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
  pclose(p);
  return out;
}

PtySession::PtySession(const std::string& program, const std::vector<std::string>& args,
                       const std::map<std::string, std::string>& env, const Options& options) {
  winsize ws{};
  ws.ws_col = static_cast<unsigned short>(options.columns);
  ws.ws_row = static_cast<unsigned short>(options.rows);
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<std::string> envv = envList(env);
  char name[128] = {};
  int slave = -1;
  if (openpty(&fd_, &slave, name, nullptr, &ws) != 0) return;
  if (options.keepTerminal) {
    slave_ = slave;
    slaveName_ = name;
    settingsBefore_ = Stty(slaveName_);
  }
  const pid_t pid = fork();
  if (pid == 0) {
    close(fd_);
    if (options.coreFolder.empty()) {
      const rlimit noCore{0, 0};
      setrlimit(RLIMIT_CORE, &noCore);
    } else {
      rlimit core{};
      getrlimit(RLIMIT_CORE, &core);
      core.rlim_cur = core.rlim_max;
      setrlimit(RLIMIT_CORE, &core);
      if (chdir(options.coreFolder.c_str()) != 0) _exit(126);
    }
    for (const int signal : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) std::signal(signal, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (login_tty(slave) != 0) _exit(126);
    if (!options.stdoutFile.empty()) {
      const int file = open(options.stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (file < 0 || dup2(file, STDOUT_FILENO) < 0) _exit(126);
      close(file);
    }
    auto a = cStrings(argv);
    auto e = cStrings(envv);
    execve(program.c_str(), a.data(), e.data());
    _exit(127);
  }
  if (!options.keepTerminal) close(slave);
  pid_ = pid;
}

PtySession::~PtySession() {
  if (!exited_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (fd_ >= 0) close(fd_);
  if (slave_ >= 0) close(slave_);
}

void PtySession::readAvailable(int timeoutMs) {
  pollfd p{fd_, POLLIN, 0};
  if (poll(&p, 1, timeoutMs) <= 0) return;
  char buf[4096];
  const ssize_t n = read(fd_, buf, sizeof buf);
  if (n > 0) output_.append(buf, static_cast<size_t>(n));
}

bool PtySession::reaped() {
  int status = 0;
  if (exited_ || pid_ <= 0 || waitpid(pid_, &status, WNOHANG) != pid_) return exited_;
  exited_ = true;
  exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return true;
}

bool PtySession::Expect(const std::string& text, size_t from, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (output_.find(text, from) == std::string::npos) {
    if (Clock::now() > deadline) return false;
    readAvailable(20);
    if (!exited_ && reaped()) {
      for (int i = 0; i < 10; ++i) readAvailable(10);
      return output_.find(text, from) != std::string::npos;
    }
  }
  return true;
}

void PtySession::Send(const std::string& keys) {
  size_t off = 0;
  while (off < keys.size()) {
    const ssize_t n = write(fd_, keys.data() + off, keys.size() - off);
    if (n <= 0) return;
    off += static_cast<size_t>(n);
  }
}

void PtySession::Signal(int signal) {
  // Once reaped, the process id may belong to another process.
  if (!reaped() && pid_ > 0) kill(pid_, signal);
}

bool PtySession::WaitForRawMode(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    termios mode{};
    if (tcgetattr(fd_, &mode) == 0 && (mode.c_lflag & (ICANON | ISIG)) == 0) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    readAvailable(10);
  }
}

bool PtySession::WaitForHiddenInput(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    termios mode{};
    if (tcgetattr(fd_, &mode) == 0 && (mode.c_lflag & (ICANON | ECHO)) == 0) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    readAvailable(10);
  }
}

int PtySession::Wait(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (!exited_) {
    readAvailable(20);
    if (!reaped() && Clock::now() > deadline) return -1;
  }
  // A kept terminal never reports its end, so each of these reads waits out
  // its time when nothing is left; they stop at what is there.
  const int drainMs = slave_ >= 0 ? 10 : 5;
  for (int i = 0; i < 5; ++i) readAvailable(drainMs);
  return exitCode_;
}

std::string PtySession::SettingsNow() const { return slaveName_.empty() ? "" : Stty(slaveName_); }

Sandbox::Sandbox(const Options& options) {
  std::string tmpl = (std::filesystem::temp_directory_path() / "zorv-sandbox-XXXXXX").string();
  char* p = mkdtemp(tmpl.data());
  if (p == nullptr) return;
  stateDir_ = p;
  std::vector<std::string> args{SandboxBinary(), "--port", "0", "--state-dir", stateDir_};
  if (options.tls) args.push_back("--tls");
  if (options.testControls) args.push_back("--test-controls");
  if (!options.seed.empty()) {
    args.push_back("--seed");
    args.push_back(options.seed);
  }
  args.insert(args.end(), options.extraArgs.begin(), options.extraArgs.end());
  int outPipe[2];
  if (pipe2(outPipe, O_CLOEXEC) != 0) return;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(outPipe[1], 1);
    const int devnull = open("/dev/null", O_RDWR);
    dup2(devnull, 0);
    auto a = cStrings(args);
    execv(args[0].c_str(), a.data());
    _exit(127);
  }
  pid_ = pid;
  close(outPipe[1]);
  // The first line is the URL; further lines (read for a short while) may
  // name the CA file of a TLS sandbox.
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  pollfd pf{outPipe[0], POLLIN, 0};
  char buf[4096];
  while (Clock::now() < deadline) {
    const bool haveUrl = banner_.find('\n') != std::string::npos;
    const bool haveCa = !options.tls || banner_.find(".pem") != std::string::npos ||
                        banner_.find(".crt") != std::string::npos;
    if (haveUrl && haveCa) break;
    if (poll(&pf, 1, 50) <= 0) continue;
    const ssize_t n = read(outPipe[0], buf, sizeof buf);
    if (n <= 0) break;
    banner_.append(buf, static_cast<size_t>(n));
  }
  close(outPipe[0]);
  std::istringstream lines(banner_);
  std::string line;
  while (std::getline(lines, line)) {
    if (url_.empty() && line.rfind("http", 0) == 0) {
      url_ = line;
      while (!url_.empty() && (url_.back() == '\r' || url_.back() == ' ')) url_.pop_back();
      continue;
    }
    for (const char* ext : {".pem", ".crt"}) {
      const size_t e = line.find(ext);
      if (caFile_.empty() && e != std::string::npos) {
        const size_t start = line.rfind(' ', e);
        caFile_ = line.substr(start == std::string::npos ? 0 : start + 1,
                              e + 4 - (start == std::string::npos ? 0 : start + 1));
      }
    }
  }
}

Sandbox::~Sandbox() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    if (waitChild(pid_, Clock::now() + std::chrono::seconds(3)) < 0) kill(pid_, SIGKILL);
  }
  std::error_code ec;
  if (!stateDir_.empty()) std::filesystem::remove_all(stateDir_, ec);
}

namespace {
size_t collect(char* data, size_t size, size_t n, void* user) {
  static_cast<std::string*>(user)->append(data, size * n);
  return size * n;
}
size_t collectHeader(char* data, size_t size, size_t n, void* user) {
  auto* headers = static_cast<std::map<std::string, std::string>*>(user);
  std::string line(data, size * n);
  if (line.rfind("HTTP/", 0) == 0) headers->clear();
  const size_t colon = line.find(':');
  if (colon != std::string::npos) {
    std::string name = line.substr(0, colon);
    for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ')) value.erase(value.begin());
    while (!value.empty() && (value.back() == '\r' || value.back() == '\n')) value.pop_back();
    (*headers)[name] = value;
  }
  return size * n;
}
}  // namespace

HttpResponse HttpRequest(const std::string& method, const std::string& url, const std::string& body,
                         const std::map<std::string, std::string>& headers,
                         const std::string& caFile) {
  HttpResponse r;
  CURL* c = curl_easy_init();
  if (c == nullptr) return r;
  curl_slist* list = nullptr;
  for (const auto& [k, v] : headers) list = curl_slist_append(list, (k + ": " + v).c_str());
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, method.c_str());
  if (method == "HEAD") curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
  if (!body.empty() || method == "POST" || method == "PUT") {
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
  }
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, list);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &r.body);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, collectHeader);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &r.headers);
  curl_easy_setopt(c, CURLOPT_PROXY, "");
  curl_easy_setopt(c, CURLOPT_TIMEOUT, 30L);
  if (!caFile.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, caFile.c_str());
  if (curl_easy_perform(c) == CURLE_OK) curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &r.status);
  curl_slist_free_all(list);
  curl_easy_cleanup(c);
  return r;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const std::string& path, const std::string& content) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

bool FileExists(const std::string& path) { return std::filesystem::exists(path); }

}  // namespace zorv::e2e
