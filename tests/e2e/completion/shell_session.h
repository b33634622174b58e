#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "harness.h"
#include "tmux_shell.h"

// Helpers of the completion tests in real shells: a home prepared for
// completion (zorv on the PATH, a cached catalogue) and the fixture that
// drives a shell in it.
namespace zorv::e2e::completion {

// A temporary home in which `zorv` is on the PATH (bin/ of the home), the
// sandbox is the default server and its catalogue is cached.
class CompletionHome {
 public:
  explicit CompletionHome(const Sandbox& sandbox);
  const TempHome& Home() const { return home_; }
  const std::string& Path() const { return home_.Path(); }
  // The environment of a shell or a zorv run in this home.
  std::map<std::string, std::string> Env(
      const std::map<std::string, std::string>& extra = {}) const;
  // Runs zorv with this home's environment.
  RunOutput Zorv(const std::vector<std::string>& args,
                 const std::map<std::string, std::string>& extra = {},
                 const std::optional<std::string>& input = std::nullopt) const;

 private:
  TempHome home_;
  std::string serverURL_;
};

// A sandbox, a completion home for it and the shell a test starts there.
class ShellCompletionTest : public ::testing::Test {
 protected:
  // Runs before the home caches the catalogue.
  virtual void PrepareSandbox() {}

  void SetUp() override {
    ASSERT_TRUE(sandbox_.Started()) << sandbox_.Banner();
    ASSERT_NO_FATAL_FAILURE(PrepareSandbox());
    home_ = std::make_unique<CompletionHome>(sandbox_);
  }

  // The response mapping of an action that answers every call with 200.
  static constexpr const char* kOkResponse =
      R"J("responseMappings": [{"case": [], "response": [{"statusCodes": [200]}]}])J";
  // Makes the sandbox serve this catalogue (a JSON object) instead of its own.
  void ServeCatalogue(const std::string& catalogue) const {
    ASSERT_EQ(
        HttpRequest("POST", sandbox_.URL() + "/__sandbox/config",
                    R"({"catalogue": )" + catalogue + "}", {{"Content-Type", "application/json"}})
            .status,
        200);
  }

  Sandbox sandbox_;
  std::unique_ptr<CompletionHome> home_;
  std::unique_ptr<TmuxShell> shell_;
};

}  // namespace zorv::e2e::completion
