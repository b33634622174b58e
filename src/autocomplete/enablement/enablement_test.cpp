#include "autocomplete/enablement/enablement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/environment.h"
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
      {"a\n" + kBlock, true},
      {"a\n" + kBegin + "\nx\n" + kEnd, false},  // loads no script: nobody's block
      {kBegin + "\n", false},
      {kEnd + "\n" + kBegin + "\n", false},
      {kEnd + "\n" + kLines[0] + "\n" + kBegin + "\n", false},
      {"prefix " + kBegin + "\n" + kLines[0] + "\n" + kEnd + " suffix\n",
       true},  // contained in a line
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsInstalled(kLines, rc(c.content)), c.installed) << c.content;
  }
  EXPECT_FALSE(IsInstalled(kLines, home_.path("home/missing")));
}

TEST_F(Enablement, InstallAddsOneBlockOnlyToAnExistingFile) {
  const std::string path = rc("export A=1\n");
  ASSERT_EQ(Install(kLines, path), std::nullopt);
  ASSERT_EQ(Install(kLines, path), std::nullopt);
  EXPECT_EQ(ReadFile(path), "export A=1\n" + kBlock + "\n");

  // A block without its end marker does not count: a complete one follows.
  const std::string broken = rc("a\n" + kBegin + "\n");
  ASSERT_EQ(Uninstall(kLines, broken), std::nullopt);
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
  ASSERT_EQ(Uninstall(kLines, path), std::nullopt);
  EXPECT_EQ(ReadFile(path), "keep 1\nkeep 2\nkeep 3");
  EXPECT_EQ(Uninstall(kLines, home_.path("home/missing")), std::nullopt);
}

// One start-up file that several shells read (~/.profile) holds each shell's
// block on its own: installing, detecting and removing one shell's block
// leaves the other's, and every byte outside the blocks, as it was.
TEST_F(Enablement, EachShellsBlockInASharedFileIsItsOwn) {
  const auto& shells = AutocompleteShellMap();
  const std::string zshLine = "eval \"$(zorv --autocomplete=init:zsh)\"";
  const std::string zshBlock = kBegin + "\n" + zshLine + "\n" + kEnd;
  const std::string psBlock =
      kBegin + "\n(zorv --autocomplete=init:powershell) | out-string | Invoke-Expression\n" + kEnd;
  // Edited by the user: the program named by its full path.
  const std::string editedBash =
      kBegin + "\r\neval \"$(/opt/zorv/bin/zorv --autocomplete=init:bash)\"\r\n" + kEnd;
  const std::string mine = "# mine\r\nexport A=1";  // CRLF, no final line feed
  struct Step {
    bool install;
    std::string shell;
  };
  struct Case {
    std::string name;
    std::string content;
    std::vector<Step> steps;
    std::string expected;
    std::vector<std::string> installed;  // the shells whose block is there afterwards
  };
  const std::vector<Case> cases = {
      {"bash then zsh",
       mine,
       {{true, "bash"}, {true, "zsh"}},
       mine + "\n" + kBlock + "\n" + zshBlock + "\n",
       {"bash", "zsh"}},
      {"zsh then bash",
       mine,
       {{true, "zsh"}, {true, "bash"}},
       mine + "\n" + zshBlock + "\n" + kBlock + "\n",
       {"bash", "zsh"}},
      {"each only once",
       mine,
       {{true, "bash"}, {true, "zsh"}, {true, "bash"}, {true, "zsh"}},
       mine + "\n" + kBlock + "\n" + zshBlock + "\n",
       {"bash", "zsh"}},
      {"disable bash, written first",
       "a\n" + kBlock + "\nb\n" + zshBlock + "\nc",
       {{false, "bash"}},
       "a\nb\n" + zshBlock + "\nc",
       {"zsh"}},
      {"disable bash, written second",
       "a\n" + zshBlock + "\nb\n" + kBlock + "\nc",
       {{false, "bash"}},
       "a\n" + zshBlock + "\nb\nc",
       {"zsh"}},
      {"disable zsh, written second",
       "a\n" + kBlock + "\nb\n" + zshBlock + "\nc",
       {{false, "zsh"}},
       "a\n" + kBlock + "\nb\nc",
       {"bash"}},
      {"disable zsh, written first",
       "a\n" + zshBlock + "\nb\n" + kBlock + "\nc",
       {{false, "zsh"}},
       "a\nb\n" + kBlock + "\nc",
       {"bash"}},
      {"disable both",
       "a\n" + kBlock + "\nb\n" + zshBlock + "\nc\n",
       {{false, "zsh"}, {false, "bash"}},
       "a\nb\nc\n",
       {}},
      {"disable a shell that has no block",
       "a\n" + kBlock + "\n",
       {{false, "zsh"}},
       "a\n" + kBlock + "\n",
       {"bash"}},
      {"an edited loading line still names its shell",
       mine + "\r\n" + editedBash + "\r\n",
       {{true, "bash"}, {true, "zsh"}, {false, "bash"}},
       mine + "\r\n" + zshBlock + "\n",
       {"zsh"}},
      // A begin line whose end line was lost starts no block of its own: the
      // user's lines after it are never taken for part of the next block.
      {"an unfinished block before another shell's",
       "a\n" + kBegin + "\n" + kLines[0] + "\nmine\n" + zshBlock + "\n",
       {{true, "bash"}, {false, "zsh"}},
       "a\n" + kBegin + "\n" + kLines[0] + "\nmine\n" + kBlock + "\n",
       {"bash"}},
      // Both PowerShells load the same script: one block serves both.
      {"powershell and pwsh share their block",
       "a\n",
       {{true, "powershell"}, {true, "pwsh"}, {true, "bash"}},
       "a\n" + psBlock + "\n" + kBlock + "\n",
       {"bash", "powershell", "pwsh"}},
  };
  for (const Case& c : cases) {
    const std::string path = home_.path("home/.profile");
    WriteFile(path, c.content);
    for (const Step& step : c.steps) {
      const std::vector<std::string>& lines = shells.at(step.shell).RcFileLines;
      ASSERT_EQ(step.install ? Install(lines, path) : Uninstall(lines, path), std::nullopt)
          << c.name;
    }
    EXPECT_EQ(ReadFile(path), c.expected) << c.name;
    for (const auto& [name, shell] : shells) {
      const bool expected =
          std::find(c.installed.begin(), c.installed.end(), name) != c.installed.end();
      EXPECT_EQ(IsInstalled(shell.RcFileLines, path), expected) << c.name << ": " << name;
      EXPECT_EQ(HoldsIntegration(shell.RcFileLines, path), expected) << c.name << ": " << name;
    }
  }
}

TEST_F(Enablement, RcFilePathsAreBelowTheHomeFolder) {
  const std::string home = home_.path("home");
  EXPECT_EQ(getUserHomeDir(), home);
  platform::SetEnvironment("ZORV_USERHOME", "/users/me");
  std::vector<std::string> bash;
  for (const std::string& name : AutocompleteShellMap().at("bash").RcFiles) {
    bash.push_back(GetRcFilePath(name));
  }
  EXPECT_EQ(bash, (std::vector<std::string>{"/users/me/.bash_profile", "/users/me/.bashrc",
                                            "/users/me/.profile"}));
  EXPECT_EQ(GetRcFilePath("/users/me/conf/.zshrc"), "/users/me/conf/.zshrc");
  EXPECT_EQ(GetRcFilePath("~/conf/.zshrc"), "/users/me/conf/.zshrc");
  EXPECT_EQ(GetRcFilePath("conf/.zshrc"), "/users/me/conf/.zshrc");
  platform::SetEnvironment("ZORV_USERHOME", "");
  EXPECT_EQ(getUserHomeDir(), home);
  platform::UnsetEnvironment("ZORV_USERHOME");
}

TEST_F(Enablement, TheProfilePathOverrideWinsForEveryShell) {
  const char* path = std::getenv("PATH");
  const std::string saved = path ? path : "";
  platform::SetEnvironment("PATH", home_.path("nothing").c_str());
  EXPECT_EQ(GetShellSpecificProfileFilePath("pwsh"), "") << "no PowerShell to ask";
  EXPECT_EQ(GetShellSpecificProfileFilePath("bash"), "");
  SetShellSpecificProfileFilePathForTesting("/p/profile.ps1");
  EXPECT_EQ(GetShellSpecificProfileFilePath("pwsh"), "/p/profile.ps1");
  EXPECT_EQ(GetShellSpecificProfileFilePath("zsh"), "/p/profile.ps1");
  ResetShellSpecificProfileFilePathForTesting();
  platform::SetEnvironment("PATH", saved.c_str());
}

TEST_F(Enablement, MigrateRepairsBlocksAndForgetsFilesThatAreGone) {
  ASSERT_EQ(loadAsThisBuild(), std::nullopt);
  configuration::ReadWriter& config = readWriter();
  const std::string bashrc = rc("export A=1\n");
  const std::string zshrc = home_.path("home/.zshrc");
  WriteFile(zshrc, kBegin + "\n");
  ASSERT_EQ(config.SetAutocompleteConfiguration({"bash", bashrc}), std::nullopt);
  ASSERT_EQ(config.SetAutocompleteConfiguration({"zsh", zshrc}), std::nullopt);
  ASSERT_EQ(config.SetAutocompleteConfiguration({"pwsh", home_.path("home/gone.ps1")}),
            std::nullopt);
  WriteFile(storage().configDirectory + "/autocomplete/bash/script", "old");

  ASSERT_EQ(Migrate(readWriter()), std::nullopt);
  EXPECT_EQ(ReadFile(bashrc), "export A=1\n" + kBlock + "\n");
  EXPECT_EQ(ReadFile(zshrc),
            kBegin + "\n" + kBegin + "\neval \"$(zorv --autocomplete=init:zsh)\"\n" + kEnd + "\n");
  EXPECT_EQ(config.AutocompleteShells(),
            (std::vector<configuration::Autocomplete>{{"bash", bashrc}, {"zsh", zshrc}}));
  EXPECT_EQ(configText().find("gone.ps1"), std::string::npos) << "saved without the entry";
  EXPECT_FALSE(std::filesystem::exists(storage().configDirectory + "/autocomplete"));
}

// Files that runs before this fix left with both shells recorded but only
// one block (the second enable found the first shell's block and wrote
// nothing): a later run adds the missing block and keeps the rest.
TEST_F(Enablement, MigrateAddsTheBlockThatASharedFileLacks) {
  const std::string zshBlock = kBegin + "\neval \"$(zorv --autocomplete=init:zsh)\"\n" + kEnd;
  struct Case {
    std::string name;
    std::string content;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"only the bash block", "a\n" + kBlock + "\nb", "a\n" + kBlock + "\nb\n" + zshBlock + "\n"},
      {"only the zsh block", "a\r\n" + zshBlock + "\r\n",
       "a\r\n" + zshBlock + "\r\n" + kBlock + "\n"},
      {"neither", "a\n", "a\n" + kBlock + "\n" + zshBlock + "\n"},
      {"both, nothing to do", "a\n" + zshBlock + "\nb\n" + kBlock + "\nc",
       "a\n" + zshBlock + "\nb\n" + kBlock + "\nc"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(loadAsThisBuild(), std::nullopt);
    configuration::ReadWriter& config = readWriter();
    const std::string profile = home_.path("home/.profile");
    WriteFile(profile, c.content);
    ASSERT_EQ(config.SetAutocompleteConfiguration({"bash", profile}), std::nullopt);
    ASSERT_EQ(config.SetAutocompleteConfiguration({"zsh", profile}), std::nullopt);
    ASSERT_EQ(Migrate(config), std::nullopt) << c.name;
    EXPECT_EQ(ReadFile(profile), c.expected) << c.name;
    // Repaired once, the file stays as it is.
    ASSERT_EQ(Migrate(config), std::nullopt) << c.name;
    EXPECT_EQ(ReadFile(profile), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace zorv::enablement
