#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "harness.h"
#include "shell_session.h"

// fish: the integration script, enabling and disabling it, and TAB in a real
// interactive fish that loads zorv's completion file from its completions
// folder.
namespace zorv::e2e::completion {
namespace {

const std::string kBegin = "### Begin Ostrel ZORV command line interface autocomplete";
const std::string kEnd = "### End Ostrel ZORV command line interface autocomplete";
const std::string kFishBlock = kBegin + "\nzorv --autocomplete=init:fish | source\n" + kEnd + "\n";

class FishCompletion : public ShellCompletionTest {
 protected:
  // fish reads its configuration below XDG_CONFIG_HOME, which the home sets.
  std::string fishFolder() const { return home_->Home().ConfigHome() + "/fish"; }
  std::string completionsFile() const { return fishFolder() + "/completions/zorv.fish"; }

  // Enables fish: the completions file is the first option; it is created.
  RunOutput enable(const std::string& answers = "1\ny\n") const {
    return home_->Zorv({"enable", "autocomplete", "fish"}, {}, answers);
  }

  void startFish() {
    // The prompt comes from the user's config.fish, which zorv leaves alone.
    ::mkdir(fishFolder().c_str(), 0755);
    WriteFile(fishFolder() + "/config.fish",
              "function fish_prompt; echo 'READY> '; end\nset -g fish_greeting\ncd '" +
                  home_->Path() + "'\n");
    shell_ = std::make_unique<TmuxShell>(
        home_->Path(), std::vector<std::string>{"/usr/bin/fish", "-i"}, home_->Env());
    ASSERT_TRUE(shell_->WaitFor("READY>")) << shell_->Dump();
  }
};

TEST_F(FishCompletion, TheScriptAndTheAnswersAreFishs) {
  const RunOutput script = home_->Zorv({"--autocomplete=init:fish"});
  EXPECT_EQ(script.exitCode, 0) << script.err;
  EXPECT_NE(script.out.find("complete -c zorv -f -a '(__zorv_complete)'"), std::string::npos);
  // fish itself reads the script without complaint.
  const RunOutput parsed =
      RunProgram("/usr/bin/fish", {"--no-execute", "-c", script.out}, home_->Env());
  EXPECT_EQ(parsed.exitCode, 0) << parsed.err;

  const RunOutput parameters =
      home_->Zorv({"list", "accounts/subaccount", "--autocomplete=ac:1:fish:--"});
  EXPECT_EQ(parameters.exitCode, 0) << parameters.err;
  EXPECT_NE(parameters.out.find("--directory\t(Optional) List only the subaccounts in this "
                                "directory"),
            std::string::npos)
      << parameters.out;
  const RunOutput actions = home_->Zorv({"lo", "--autocomplete=ac:1:fish:lo"});
  EXPECT_EQ(actions.out, "login\nlogout");
}

TEST_F(FishCompletion, TabCompletesAnActionAQualifiedTypeAndAParameter) {
  const RunOutput enabled = enable();
  ASSERT_EQ(enabled.exitCode, 0) << enabled.out << enabled.err;
  EXPECT_EQ(ReadFile(completionsFile()), kFishBlock);
  ASSERT_NO_FATAL_FAILURE(startFish());

  EXPECT_TRUE(HasLineWith(shell_->Complete("zorv lis"), "READY> zorv list")) << shell_->Dump();
  EXPECT_TRUE(
      HasLineWith(shell_->Complete("accounts/subacc"), "READY> zorv list accounts/subaccount"))
      << shell_->Dump();
  // Several parameters: fish lists them with their descriptions.
  const std::vector<std::string> listed = shell_->Complete(" --");
  EXPECT_TRUE(HasLineWith(listed, "--directory")) << shell_->Dump();
  EXPECT_TRUE(HasLineWith(listed, "(Optional) List only the subaccounts in this directory"))
      << shell_->Dump();
  EXPECT_TRUE(HasLineWith(listed, "--global-account")) << shell_->Dump();
  shell_->ClearLine();
  // One left: TAB inserts it.
  EXPECT_TRUE(HasLineWith(shell_->Complete("zorv list accounts/subaccount --dir"),
                          "READY> zorv list accounts/subaccount --directory"))
      << shell_->Dump();
  shell_->ClearLine();

  // Nothing typed is expanded or run.
  const std::string marker = home_->Path() + "/ran";
  shell_->Complete("zorv list (touch " + marker + ") \"$(touch " + marker + ")\" --");
  shell_->ClearLine();
  EXPECT_FALSE(FileExists(marker));

  // Disabling removes the block; the user's config.fish stays as it was.
  const std::string config = ReadFile(fishFolder() + "/config.fish");
  const RunOutput disabled = home_->Zorv({"disable", "autocomplete", "fish"}, {}, "y\n");
  EXPECT_EQ(disabled.exitCode, 0) << disabled.out << disabled.err;
  EXPECT_EQ(ReadFile(completionsFile()).find(kBegin), std::string::npos);
  EXPECT_EQ(ReadFile(fishFolder() + "/config.fish"), config);
}

TEST_F(FishCompletion, BadPlacesAreRefusedAndNothingIsDamaged) {
  // A completions folder that cannot be written: without write permission
  // (which binds every user but root), and a file in its place (which binds
  // root too). The file cannot be created; nothing is recorded.
  ::mkdir(fishFolder().c_str(), 0755);
  const std::string folder = fishFolder() + "/completions";
  ::mkdir(folder.c_str(), 0555);
  if (::access(folder.c_str(), W_OK) != 0) {
    const RunOutput refused = enable();
    EXPECT_EQ(refused.exitCode, 1) << refused.out << refused.err;
    EXPECT_NE(refused.err.find("Could not create RC file at " + completionsFile()),
              std::string::npos)
        << refused.err;
    EXPECT_FALSE(FileExists(completionsFile()));
  }
  ::rmdir(folder.c_str());
  WriteFile(folder, "not a folder\n");
  const RunOutput refused = enable();
  EXPECT_EQ(refused.exitCode, 1) << refused.out << refused.err;
  EXPECT_NE(refused.err.find("Could not create RC file at " + folder), std::string::npos)
      << refused.err;
  EXPECT_EQ(ReadFile(folder), "not a folder\n");
  EXPECT_EQ(home_->Zorv({"--info"}).out.find("Autocomplete RCFile (fish)"), std::string::npos);
  ::unlink(folder.c_str());

  // A config.fish that is a symbolic link (to a dotfiles folder): the block
  // goes into the file it names and the link stays a link.
  const std::string dotfiles = home_->Path() + "/dotfiles.fish";
  WriteFile(dotfiles, "set -g mine 1\n");
  ASSERT_EQ(::symlink(dotfiles.c_str(), (fishFolder() + "/config.fish").c_str()), 0);
  const RunOutput custom = enable("2\n" + fishFolder() + "/config.fish\n");
  EXPECT_EQ(custom.exitCode, 0) << custom.out << custom.err;
  struct stat link {};
  ASSERT_EQ(::lstat((fishFolder() + "/config.fish").c_str(), &link), 0);
  EXPECT_TRUE(S_ISLNK(link.st_mode));
  EXPECT_EQ(ReadFile(dotfiles), "set -g mine 1\n" + kFishBlock);
}

// A server whose catalogue names hold command substitutions: TAB inserts
// each as text and ENTER runs zorv with it; fish runs nothing of it.
class FishHostileCatalogue : public FishCompletion {
 protected:
  void PrepareSandbox() override {
    const std::string response = kOkResponse;
    const std::string catalogue = R"J({"groups": {
      "ops": {"objectTypes": {
        "job": {"actions": {"run": {"index": 0, "parameters": {
          "evil": {"keys": ["--e$(touch ran-key)"], "optionality": "optional", "index": 0,
                   "help": {"valueSymbol": "V", "description": ["A key; (touch ran-tip)"]}}},
          )J" + response + R"J(}}}}},
      "x(touch ran-group)": {"objectTypes": {"job": {"actions": {
        "run": {"index": 0, "parameters": {}, )J" +
                                  response + R"J(}}}}}}})J";
    ServeCatalogue(catalogue);
  }
};

TEST_F(FishHostileCatalogue, TabThenEnterRunsNothingFromTheServer) {
  ASSERT_EQ(enable().exitCode, 0);
  ASSERT_NO_FATAL_FAILURE(startFish());
  for (const std::string line : {"zorv run ops/job --e", "zorv run x"}) {
    // The candidate is on the line, escaped by fish.
    EXPECT_TRUE(HasLineWith(shell_->Complete(line), "touch\\ ran-")) << shell_->Dump();
    shell_->Press("Enter");
    shell_->Settle();
    shell_->ClearLine();
  }
  EXPECT_FALSE(FileExists(home_->Path() + "/ran-key")) << shell_->Dump();
  EXPECT_FALSE(FileExists(home_->Path() + "/ran-group")) << shell_->Dump();
  EXPECT_FALSE(FileExists(home_->Path() + "/ran-tip")) << shell_->Dump();
}

}  // namespace
}  // namespace zorv::e2e::completion
