#include "terminal_session.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <csignal>
#include <cstdio>
#include <memory>

namespace zorv::e2e::terminal {
namespace {

using Clock = std::chrono::steady_clock;

std::vector<char*> cStrings(std::vector<std::string>& v) {
  std::vector<char*> out;
  for (auto& s : v) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

std::unique_ptr<Sandbox>& sandbox() {
  static std::unique_ptr<Sandbox> s;
  return s;
}

}  // namespace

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

TerminalSession::TerminalSession(const std::vector<std::string>& args,
                                 const std::map<std::string, std::string>& env,
                                 const std::string& stdoutFile) {
  winsize ws{};
  ws.ws_col = 80;
  ws.ws_row = 24;
  char name[128] = {};
  if (openpty(&master_, &slave_, name, nullptr, &ws) != 0) return;
  slaveName_ = name;
  before_ = Stty(slaveName_);
  std::vector<std::string> argv{ZorvBinary()};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<std::string> envv;
  for (const auto& [k, v] : env) envv.push_back(k + "=" + v);
  const int slave = slave_;
  const int master = master_;
  pid_ = fork();
  if (pid_ == 0) {
    close(master);
    // Signals that dump core must not leave core files behind.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    // As an interactive shell starts a foreground job: whatever the test
    // runner ignored or blocked, the signals take their usual effect.
    for (const int signal : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) std::signal(signal, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (login_tty(dup(slave)) != 0) _exit(126);
    if (!stdoutFile.empty()) {
      const int file = open(stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (file < 0 || dup2(file, STDOUT_FILENO) < 0) _exit(126);
      close(file);
    }
    auto a = cStrings(argv);
    auto e = cStrings(envv);
    execve(argv[0].c_str(), a.data(), e.data());
    _exit(127);
  }
}

TerminalSession::~TerminalSession() {
  if (!exited_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
  if (slave_ >= 0) close(slave_);
}

void TerminalSession::readAvailable(int timeoutMs) {
  pollfd p{master_, POLLIN, 0};
  if (poll(&p, 1, timeoutMs) <= 0) return;
  char buffer[4096];
  const ssize_t n = read(master_, buffer, sizeof buffer);
  if (n > 0) output_.append(buffer, static_cast<size_t>(n));
}

bool TerminalSession::Expect(const std::string& text, size_t from,
                             std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (output_.find(text, from) == std::string::npos) {
    if (Clock::now() > deadline) return false;
    readAvailable(20);
  }
  return true;
}

void TerminalSession::Send(const std::string& keys) {
  if (write(master_, keys.data(), keys.size()) < 0) return;
}

void TerminalSession::Signal(int signal) { kill(pid_, signal); }

int TerminalSession::Wait(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (!exited_) {
    readAvailable(20);
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      exited_ = true;
      exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    } else if (Clock::now() > deadline) {
      return -1;
    }
  }
  // The slave stays open here, so reading stops at what is there.
  for (int i = 0; i < 5; ++i) readAvailable(10);
  return exitCode_;
}

std::string TerminalSession::SettingsNow() const { return Stty(slaveName_); }

void LoggedIn::Start() { sandbox() = std::make_unique<Sandbox>(); }
void LoggedIn::Stop() { sandbox().reset(); }
Sandbox& LoggedIn::Server() { return *sandbox(); }

HttpResponse LoggedIn::Control(const std::string& method, const std::string& path,
                               const std::string& body) {
  return HttpRequest(method, Server().URL() + path, body, {{"Content-Type", "application/json"}});
}

void LoggedIn::Fault(const std::string& rule) {
  const HttpResponse r = Control("POST", "/__sandbox/faults", rule);
  ASSERT_EQ(r.status, 201) << r.body;
}

void LoggedIn::LogIn(const TempHome& home) {
  ASSERT_TRUE(Server().Started()) << Server().Banner();
  ASSERT_EQ(Control("POST", "/__sandbox/reset").status, 204);
  const RunOutput login =
      RunZorv(home, {"login", "--url", Server().URL(), "--user", "alice", "--password",
                     "Sandbox-Alice-1", "--subdomain", "ostrel-demo"});
  ASSERT_EQ(login.exitCode, 0) << login.out << login.err;
}

std::string ShellQuoted(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& w : words) {
    if (!out.empty()) out += ' ';
    out += '\'';
    for (char c : w) {
      if (c == '\'') {
        out += "'\\''";
      } else {
        out += c;
      }
    }
    out += '\'';
  }
  return out;
}

}  // namespace zorv::e2e::terminal
