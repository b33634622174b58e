#include "interactive/client_info.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run/fixture_for_test.h"
#include "storage/configuration/configuration.h"
#include "storage/configuration/fixture_for_test.h"
#include "terminal/theme/theme.h"

namespace zorv::interactive {
namespace {

// The label in its 35-character column, then the value.
std::string row(const std::string& label, const std::string& value) {
  return label + std::string(35 - label.size(), ' ') + value;
}

class ClientInfo : public configuration::testing::ConfigurationTest {
 protected:
  run::testing::ContextForTest context_;
  void SetUp() override {
    theme::SetTestTheme();
    ASSERT_EQ(loadAsThisBuild(), std::nullopt);
    readWriter().SetServerURL("https://cli.test.example");
  }
  void TearDown() override { theme::SetTheme("none"); }

  void cacheCatalogueOfServerVersion(const std::string& version) const {
    testsupport::WriteFile(
        storage().GetCommandsCacheFilePath(),
        R"({"ETag":"\"e1\"","ServerVersion":")" + version + R"(","Groups":null})");
  }
};

TEST_F(ClientInfo, NobodyLoggedInWithoutCachedCatalogue) {
  EXPECT_EQ(BuildClientInformation(context_.over(readWriter())),
            (std::vector<std::string>{
                row("CLI server URL:", "https://cli.test.example (server vUNKNOWN)"),
                row("Configuration:", configPath()),
                "",
                "You are currently not logged in.",
            }));
}

TEST_F(ClientInfo, LoggedInUserWithAutocompleteAndTarget) {
  cacheCatalogueOfServerVersion("2.71.0");
  configuration::ReadWriter& cfg = readWriter();
  ASSERT_EQ(cfg.SetAutocompleteConfiguration({"zsh", "/home/u/.zshrc"}), std::nullopt);
  ASSERT_EQ(cfg.SetAutocompleteConfiguration({"bash", "/home/u/.bashrc"}), std::nullopt);
  cfg.SetAuthentication("user@example.org", "accounts.example.org");
  cfg.SetSessionID("session");
  cfg.SetTargetHierarchy({{"globalaccount", "ga-sub", "ga-guid", "Global", std::nullopt}});
  EXPECT_EQ(BuildClientInformation(context_.over(readWriter())),
            (std::vector<std::string>{
                row("CLI server URL:", "https://cli.test.example (server v2.71.0)"),
                row("User:", "user@example.org at accounts.example.org"),
                row("Configuration:", configPath()),
                row("Autocomplete RCFile (bash):", "/home/u/.bashrc"),
                row("Autocomplete RCFile (zsh):", "/home/u/.zshrc"),
                "",
                std::string("<Info>Current target:</Info>\n") +
                    "<Info> Global (global account, subdomain: ga-sub)</Info>",
            }));
}

TEST_F(ClientInfo, UserWithoutIssuerIsTheMailAlone) {
  readWriter().SetAuthentication("user@example.org", "");
  const std::vector<std::string> lines = BuildClientInformation(context_.over(readWriter()));
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[1], row("User:", "user@example.org"));
}

}  // namespace
}  // namespace zorv::interactive
