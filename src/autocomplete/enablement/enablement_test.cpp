#include "autocomplete/enablement/enablement.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "storage/configuration/fixture_for_test.h"

namespace zorv::enablement {
namespace {

using testsupport::ReadFile;
using testsupport::WriteFile;

const std::string kBegin(kBeginMarker);
const std::string kEnd(kEndMarker);
const std::vector<std::string> kLines{"eval \"$(zorv --autocomplete=init:bash)\""};
const std::string kBlock = kBegin + "\neval \"$(zorv --autocomplete=init:bash)\"\n" + kEnd;

class Enablement : public configuration::testing::ConfigurationTest {
 protected:
  std::string rc(const std::string& content) const {
    std::string path = home_.path("home/.bashrc");
    WriteFile(path, content);
    return path;
  }
};

TEST_F(Enablement, IsInstalledNeedsTheBeginMarkerWithAnEndMarkerAfterIt) {
  struct Case {
    std::string content;
    bool installed;
  };
  const std::vector<Case> cases = {
      {"", false},
      {kBlock + "\n", true},
      {"a\n" + kBegin + "\nx\n" + kEnd, true},
      {kBegin + "\n", false},
      {kEnd + "\n" + kBegin + "\n", false},
      {"prefix " + kBegin + "\n" + kEnd + " suffix\n", true},  // contained in a line
  };
  for (const Case& c : cases) EXPECT_EQ(IsInstalled(rc(c.content)), c.installed) << c.content;
  EXPECT_FALSE(IsInstalled(home_.path("home/missing")));
}

TEST_F(Enablement, InstallAddsOneBlockOnlyToAnExistingFile) {
  const std::string path = rc("export A=1\n");
  ASSERT_EQ(Install(kLines, path), std::nullopt);
  ASSERT_EQ(Install(kLines, path), std::nullopt);
  EXPECT_EQ(ReadFile(path), "export A=1\n" + kBlock + "\n");

  // A block without its end marker does not count: a complete one follows.
  const std::string broken = rc("a\n" + kBegin + "\n");
  ASSERT_EQ(Uninstall(broken), std::nullopt);
  EXPECT_EQ(ReadFile(broken), "a\n" + kBegin + "\n");
  ASSERT_EQ(Install(kLines, broken), std::nullopt);
  EXPECT_EQ(ReadFile(broken), "a\n" + kBegin + "\n" + kBlock + "\n");

  auto missing = Install(kLines, home_.path("home/missing"));
  ASSERT_TRUE(missing.has_value());
  EXPECT_EQ(missing->ExitCode(), usererr::ExitCode::Error);
  EXPECT_EQ(missing->Message(), "");
  EXPECT_FALSE(std::filesystem::exists(home_.path("home/missing")));
}

TEST_F(Enablement, UninstallRemovesTheBlockAndEveryLineOfTheEarlierForm) {
  const std::string path = rc("# OSTREL_ZORV_CLI_AUTOCOMPLETE begin\nkeep 1\n" + kBlock +
                              "\nkeep 2\nsource ~/.x/OSTREL_ZORV_CLI_AUTOCOMPLETE.sh\nkeep 3");
  ASSERT_EQ(Uninstall(path), std::nullopt);
  EXPECT_EQ(ReadFile(path), "keep 1\nkeep 2\nkeep 3");
  EXPECT_EQ(Uninstall(home_.path("home/missing")), std::nullopt);
}

TEST_F(Enablement, RcFilePathsAreBelowTheHomeFolder) {
  const std::string home = home_.path("home");
  EXPECT_EQ(getUserHomeDir(), home);
  ::setenv("ZORV_USERHOME", "/users/me", 1);
  std::vector<std::string> bash;
  for (const std::string& name : AutocompleteShellMap().at("bash").RcFiles) {
    bash.push_back(GetRcFilePath(name));
  }
  EXPECT_EQ(bash, (std::vector<std::string>{"/users/me/.bash_profile", "/users/me/.bashrc",
                                            "/users/me/.profile"}));
  EXPECT_EQ(GetRcFilePath("/users/me/conf/.zshrc"), "/users/me/conf/.zshrc");
  EXPECT_EQ(GetRcFilePath("~/conf/.zshrc"), "/users/me/conf/.zshrc");
  EXPECT_EQ(GetRcFilePath("conf/.zshrc"), "/users/me/conf/.zshrc");
  ::setenv("ZORV_USERHOME", "", 1);
  EXPECT_EQ(getUserHomeDir(), home);
  ::unsetenv("ZORV_USERHOME");
}

TEST_F(Enablement, TheProfilePathOverrideWinsForEveryShell) {
  const char* path = std::getenv("PATH");
  const std::string saved = path ? path : "";
  ::setenv("PATH", home_.path("nothing").c_str(), 1);
  EXPECT_EQ(GetShellSpecificProfileFilePath("pwsh"), "") << "no PowerShell to ask";
  EXPECT_EQ(GetShellSpecificProfileFilePath("bash"), "");
  SetShellSpecificProfileFilePathForTesting("/p/profile.ps1");
  EXPECT_EQ(GetShellSpecificProfileFilePath("pwsh"), "/p/profile.ps1");
  EXPECT_EQ(GetShellSpecificProfileFilePath("zsh"), "/p/profile.ps1");
  ResetShellSpecificProfileFilePathForTesting();
  ::setenv("PATH", saved.c_str(), 1);
}

TEST_F(Enablement, MigrateRepairsBlocksAndForgetsFilesThatAreGone) {
  ASSERT_EQ(configuration::LoadConfiguration(), std::nullopt);
  configuration::ReadWriter& config = configuration::GetReadWriter();
  const std::string bashrc = rc("export A=1\n");
  const std::string zshrc = home_.path("home/.zshrc");
  WriteFile(zshrc, kBegin + "\n");
  ASSERT_EQ(config.SetAutocompleteConfiguration({"bash", bashrc}), std::nullopt);
  ASSERT_EQ(config.SetAutocompleteConfiguration({"zsh", zshrc}), std::nullopt);
  ASSERT_EQ(config.SetAutocompleteConfiguration({"pwsh", home_.path("home/gone.ps1")}),
            std::nullopt);
  WriteFile(storage().configDirectory + "/autocomplete/bash/script", "old");

  ASSERT_EQ(Migrate(configuration::GetReadWriter()), std::nullopt);
  EXPECT_EQ(ReadFile(bashrc), "export A=1\n" + kBlock + "\n");
  EXPECT_EQ(ReadFile(zshrc),
            kBegin + "\n" + kBegin + "\neval \"$(zorv --autocomplete=init:zsh)\"\n" + kEnd + "\n");
  EXPECT_EQ(config.AutocompleteShells(),
            (std::vector<configuration::Autocomplete>{{"bash", bashrc}, {"zsh", zshrc}}));
  EXPECT_EQ(configText().find("gone.ps1"), std::string::npos) << "saved without the entry";
  EXPECT_FALSE(std::filesystem::exists(storage().configDirectory + "/autocomplete"));
}

}  // namespace
}  // namespace zorv::enablement
