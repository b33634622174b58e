#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "harness.h"

// The tests of zorv run from scripts: one sandbox for a suite, a fresh home
// for every test, logged in as alice with the global account ostrel-demo
// targeted.
namespace zorv::e2e::scripting {

inline constexpr char kAlicePassword[] = "Sandbox-Alice-1";

class ScriptingE2E : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;

  // Logs alice in (used by SetUp unless a test says otherwise).
  void Login();
  static HttpResponse Control(const std::string& method, const std::string& path,
                              const std::string& body = "");
  RunOutput Zorv(const std::vector<std::string>& args,
                 const std::map<std::string, std::string>& env = {},
                 const std::optional<std::string>& input = std::nullopt) const;
  // Runs a program (jq, sh) with this home's environment.
  RunOutput Run(const std::string& program, const std::vector<std::string>& args,
                const std::optional<std::string>& input = std::nullopt) const;
  static const std::string& URL();

  // Whether SetUp logs in.
  bool loginInSetUp_ = true;
  TempHome home_;

 private:
  static std::unique_ptr<Sandbox> sandbox_;
};

// The lines of a text (no empty last line for a final line feed).
std::vector<std::string> Lines(const std::string& text);

}  // namespace zorv::e2e::scripting
