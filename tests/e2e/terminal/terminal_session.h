#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "harness.h"

// Driving zorv on a pseudo-terminal whose settings can be read before and
// after the run, and a sandbox with a logged-in home shared by the tests.
namespace zorv::e2e::terminal {

class TerminalSession {
 public:
  // Starts the program on a new pseudo-terminal (80 columns); the terminal's
  // settings are read before it starts. With `stdoutFile`, standard output
  // goes to that file instead, as with `zorv ... > FILE`.
  TerminalSession(const std::vector<std::string>& args,
                  const std::map<std::string, std::string>& env,
                  const std::string& stdoutFile = "");
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // Waits until the output so far contains `text` (after `from`).
  bool Expect(const std::string& text, size_t from = 0,
              std::chrono::milliseconds timeout = std::chrono::seconds(15));
  void Send(const std::string& keys);
  void Signal(int signal);
  // Waits for the end; the exit code, or 128 + the signal that ended it;
  // -1 on time-out.
  int Wait(std::chrono::milliseconds timeout = std::chrono::seconds(20));
  const std::string& Output() const { return output_; }

  // `stty -a` of the terminal: as it was before the program started, and now.
  const std::string& SettingsBefore() const { return before_; }
  std::string SettingsNow() const;

 private:
  void readAvailable(int timeoutMs);
  int master_ = -1;
  int slave_ = -1;  // kept open, so that the terminal outlives the program
  std::string slaveName_;
  pid_t pid_ = -1;
  bool exited_ = false;
  int exitCode_ = -1;
  std::string output_;
  std::string before_;
};

// `stty -a` of the terminal at `path`.
std::string Stty(const std::string& path);

// One sandbox for the tests of a suite; a fresh home logged in as alice with
// the global account ostrel-demo targeted.
class LoggedIn {
 public:
  static void Start();
  static void Stop();
  static Sandbox& Server();
  // Back to the seed state, then a login in `home`.
  static void LogIn(const TempHome& home);
  // Adds a fault rule (its JSON text).
  static void Fault(const std::string& rule);
  static HttpResponse Control(const std::string& method, const std::string& path,
                              const std::string& body = "");
};

// The tests of a suite share one sandbox; each has a home of its own.
class SandboxTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { LoggedIn::Start(); }
  static void TearDownTestSuite() { LoggedIn::Stop(); }
  TempHome home_;
};

// The same with the home logged in before each test.
class LoggedInTest : public SandboxTest {
 protected:
  void SetUp() override { LoggedIn::LogIn(home_); }
};

// A shell command line of words quoted for /bin/sh.
std::string ShellQuoted(const std::vector<std::string>& words);

inline constexpr char kTrialSubaccount[] = "545097af-f930-4e0c-88b8-e3c87cc8307a";

}  // namespace zorv::e2e::terminal
