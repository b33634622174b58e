#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "harness.h"

// Running zorv on a pseudo-terminal whose settings can be read before and
// after the run, and a sandbox with a logged-in home shared by the tests.
namespace zorv::e2e::terminal {

// A pseudo-terminal (80x24) that outlives the program, so that its settings
// can be compared before and after the run; with `stdoutFile`, standard output
// goes to that file instead, as with `zorv ... > FILE`.
inline PtySession::Options KeptTerminal(const std::string& stdoutFile = "") {
  PtySession::Options options;
  options.keepTerminal = true;
  options.stdoutFile = stdoutFile;
  return options;
}

// How long these tests wait for a text on the terminal.
inline constexpr std::chrono::seconds kExpectTimeout{15};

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
