#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "harness.h"
#include "login_e2e.h"
#include "support/json/json.h"

namespace zorv::e2e {
namespace {

// One change per setting, none of them the default.
const std::vector<std::pair<std::string, std::string>> kChanges = {
    {"--format", "json"},
    {"--verbose", "true"},
    {"--login.sso", "browser"},
    {"--login.securestore", "false"},
    {"--login.showglobalaccounts", "true"},
    {"--target.hierarchy", "true"},
    {"--theme", "none"},
    {"--commands.experimental", "true"},
};

json::Value settingsIn(const std::string& configFile) {
  usererr::Result<json::Value> config = json::Parse(ReadFile(configFile));
  if (!config.ok()) return json::Value();
  return login::Member(*config, "Settings");
}

TEST(ParallelConfigSaves, EveryRunKeepsItsChange) {
  TempHome home;
  ASSERT_EQ(RunZorv(home, {"list", "config"}).exitCode, 0);
  for (int round = 0; round < 5; ++round) {
    std::vector<RunOutput> results(kChanges.size());
    std::vector<std::thread> runs;
    for (size_t i = 0; i < kChanges.size(); ++i) {
      runs.emplace_back([&, i] {
        results[i] = RunZorv(home, {"set", "config", kChanges[i].first, kChanges[i].second});
      });
    }
    for (std::thread& run : runs) run.join();

    const json::Value settings = settingsIn(home.ConfigFile());
    for (size_t i = 0; i < kChanges.size(); ++i) {
      EXPECT_EQ(results[i].exitCode, 0) << results[i].err;
      const std::string key = kChanges[i].first.substr(2);
      EXPECT_EQ(login::Member(settings, key), json::Value(kChanges[i].second))
          << "round " << round << ": " << key;
    }
    ASSERT_EQ(RunZorv(home, {"reset", "config", "--all"}).exitCode, 0);
  }
}

using ConfigSaveDuringLoginE2E = login::LoginE2E;

TEST_F(ConfigSaveDuringLoginE2E, ALoginAtItsPromptKeepsASettingSavedMeanwhile) {
  auto session = pty({"login", "--url", sandbox_.URL(), "--user", login::kAlice, "--subdomain",
                      login::kDemoSubdomain});
  ASSERT_TRUE(session->Expect("Password> ")) << session->Output();

  const RunOutput set = zorv({"set", "config", "--theme", "none"});
  ASSERT_EQ(set.exitCode, 0) << set.err;

  session->Send(std::string(login::kAlicePassword) + "\r");
  ASSERT_EQ(session->Wait(), 0) << session->Output();

  const json::Value cfg = config();
  EXPECT_EQ(login::Member(login::Member(cfg, "Settings"), "theme"), json::Value("none"));
  EXPECT_EQ(login::Member(cfg, "UserName"), json::Value(login::kAlice));
  EXPECT_EQ(login::Member(cfg, "ServerURL"), json::Value(sandbox_.URL()));
}

}  // namespace
}  // namespace zorv::e2e
