#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "harness.h"

// The shared steps of the help tests: one sandbox for the suite as the
// default server, a fresh home per test, runs piped and on a terminal.
namespace zorv::e2e::help {

class HelpE2E : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;

  // zorv piped, without colours, with the sandbox as the default server.
  RunOutput zorv(const std::vector<std::string>& args,
                 const std::map<std::string, std::string>& extraEnv = {}) const;
  // zorv on a terminal of the given width; its screen output with "\r\n"
  // turned into "\n", and the exit code.
  RunOutput onTerminal(const std::vector<std::string>& args, int columns,
                       const std::map<std::string, std::string>& extraEnv = {}) const;
  // Logs alice in to the sandbox.
  void login() const;
  // Points the home's configuration at another server.
  void setServerURL(const std::string& url) const;
  // The commands cache file of the home's configuration; empty if none.
  std::string cacheFile() const;

  static std::unique_ptr<Sandbox> sandbox_;
  TempHome home_;
};

// The lines of a text.
std::vector<std::string> Lines(const std::string& text);

// Each part found in the text after the previous one.
void ExpectInOrder(const std::string& text, const std::vector<std::string>& parts);

}  // namespace zorv::e2e::help
