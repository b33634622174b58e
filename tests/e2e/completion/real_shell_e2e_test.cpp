#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "harness.h"
#include "shell_session.h"

// TAB in real shells: the block that 'zorv enable autocomplete' installed is
// sourced by an interactive bash or zsh, a partial command line is typed, TAB
// is pressed and the screen is read.
namespace zorv::e2e::completion {
namespace {

struct Shell {
  std::string name;
  std::string rcFile;
  std::string promptLine;            // the user's own first line of the rc file
  std::vector<std::string> command;  // relative to nothing: gets the rc file appended
  int tabsToList;                    // presses that list the candidates with their tooltips
};

void PrintTo(const Shell& shell, std::ostream* out) { *out << shell.name; }

const std::vector<Shell>& shells() {
  static const std::vector<Shell> all{
      {"bash", ".bashrc", "PS1='READY> '", {"/usr/bin/bash", "--rcfile"}, 2},
      {"zsh", ".zshrc", "PROMPT='READY> '", {"/usr/bin/zsh", "-d", "-i"}, 1},
  };
  return all;
}

class RealShell : public ShellCompletionTest, public ::testing::WithParamInterface<Shell> {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ShellCompletionTest::SetUp());
    const Shell& shell = GetParam();
    const std::string rc = home_->Path() + "/" + shell.rcFile;
    // The shell works in the home, where the tests look for files.
    WriteFile(rc, "cd '" + home_->Path() + "'\n" + shell.promptLine + "\n");
    // The rc file exists, so it is the default: ENTER takes it.
    const RunOutput enabled = home_->Zorv({"enable", "autocomplete", shell.name}, {}, "\n");
    ASSERT_EQ(enabled.exitCode, 0) << enabled.out << enabled.err;
    ASSERT_NE(ReadFile(rc).find("eval \"$(zorv --autocomplete=init:" + shell.name + ")\""),
              std::string::npos);
    std::vector<std::string> command = shell.command;
    if (shell.name == "bash") command.insert(command.end(), {rc, "-i"});
    shell_ = std::make_unique<TmuxShell>(home_->Path(), command, home_->Env());
    ASSERT_TRUE(shell_->WaitFor("READY>")) << shell_->Dump();
  }
};

// The candidate lines below the prompt line.
std::vector<std::string> listedBelowPrompt(const std::vector<std::string>& screen) {
  std::vector<std::string> listed;
  for (const std::string& line : screen) {
    if (line.find("READY>") == std::string::npos) listed.push_back(line);
  }
  return listed;
}

TEST_P(RealShell, TabCompletesAnActionAndAQualifiedType) {
  EXPECT_TRUE(HasLineWith(shell_->Complete("zorv lis", 1), "READY> zorv list")) << shell_->Dump();
  EXPECT_TRUE(
      HasLineWith(shell_->Complete("accounts/subacc", 1), "READY> zorv list accounts/subaccount"))
      << shell_->Dump();
}

TEST_P(RealShell, ParameterKeysAreListedWithTheirTooltips) {
  const std::vector<std::string> screen =
      shell_->Complete("zorv list accounts/subaccount --", GetParam().tabsToList);
  const std::vector<std::string> listed = listedBelowPrompt(screen);
  EXPECT_TRUE(HasLineWith(listed, "--directory")) << shell_->Dump();
  EXPECT_TRUE(HasLineWith(listed, "(Optional) List only the subaccounts in this directory"))
      << shell_->Dump();
  EXPECT_TRUE(HasLineWith(listed, "--global-account")) << shell_->Dump();
  EXPECT_TRUE(HasLineWith(listed, "--labels-filter")) << shell_->Dump();
}

TEST_P(RealShell, AParameterOnTheLineIsNotOfferedAgain) {
  const std::vector<std::string> listed = listedBelowPrompt(
      shell_->Complete("zorv list accounts/subaccount --directory d1 --", GetParam().tabsToList));
  EXPECT_TRUE(HasLineWith(listed, "--global-account")) << shell_->Dump();
  EXPECT_FALSE(HasLineWith(listed, "--directory")) << shell_->Dump();
}

TEST_P(RealShell, NothingTypedIsExpandedOrRun) {
  // A command substitution on the line stays text: completing after it
  // runs nothing.
  const std::string marker = home_->Path() + "/ran";
  shell_->Complete("zorv list \"$(touch " + marker + ")\" --", GetParam().tabsToList);
  shell_->ClearLine();
  EXPECT_FALSE(FileExists(marker));
}

// A server whose catalogue names hold command substitutions: a parameter
// key, a group name, an action and a positional value symbol. TAB inserts
// each candidate as text and ENTER runs zorv with it; the shell runs nothing
// of it.
class HostileCatalogue : public RealShell {
 protected:
  void PrepareSandbox() override {
    const std::string response = kOkResponse;
    const std::string catalogue = R"J({"groups": {
      "ops": {"objectTypes": {
        "job": {"actions": {"run": {"index": 0, "parameters": {
          "evil": {"keys": ["--e$(touch ran-key)"], "optionality": "optional", "index": 0,
                   "help": {"valueSymbol": "V", "description": ["A key; $(touch ran-tip)"]}}},
          )J" + response + R"J(}}},
        "ctl": {"actions": {"run": {"index": 0, "parameters": {
          "bell": {"keys": ["--k\u0007x"], "optionality": "optional", "index": 0,
                   "help": {"valueSymbol": "V", "description": ["A bell"]}}},
          )J" + response + R"J(}}},
        "task": {"actions": {"run": {"index": 0, "parameters": {
          "item": {"positional": true, "optionality": "optional", "index": 0,
                   "help": {"valueSymbol": "$(touch ran-value)", "description": ["A value"]}}},
          )J" + response + R"J(}}}}},
      "x$(touch ran-group)": {"objectTypes": {"job": {"actions": {
        "run": {"index": 0, "parameters": {}, )J" +
                                  response + R"J(}}}}},
      "misc": {"objectTypes": {"thing": {"actions": {
        "go;touch${IFS}ran-action": {"index": 0, "parameters": {}, )J" +
                                  response + R"J(}}}}}}})J";
    ServeCatalogue(catalogue);
  }
};

TEST_P(HostileCatalogue, TabThenEnterRunsNothingFromTheServer) {
  struct Case {
    std::string line;      // typed before TAB
    std::string inserted;  // the candidate as TAB must put it on the line
    std::string marker;    // the file the candidate would create if it ran
  };
  const std::vector<Case> cases = {
      {"zorv run ops/job --e", "--e\\$\\(touch\\ ran-key\\)", "ran-key"},
      {"zorv run x", "x\\$\\(touch\\ ran-group\\)/job", "ran-group"},
      {"zorv go", "go\\;touch\\$\\{IFS\\}ran-action", "ran-action"},
      // A control character arrives as its escape, which stays text.
      {"zorv run ops/ctl --k", "--k\\\\u0007x", "ran-none"},
      {"zorv run ops/task ", "\\$\\(touch\\ ran-value\\)", "ran-value"},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> screen = shell_->Complete(c.line, 1);
    EXPECT_TRUE(HasLineWith(screen, "READY> " + c.line)) << shell_->Dump();
    EXPECT_TRUE(HasLineWith(screen, c.inserted)) << c.line << "\n" << shell_->Dump();
    shell_->Press("Enter");
    shell_->Settle();
    shell_->ClearLine();
    EXPECT_FALSE(FileExists(home_->Path() + "/" + c.marker)) << c.line << "\n" << shell_->Dump();
  }
  // The list with the tooltips runs nothing either.
  shell_->Complete("zorv run ops/job -", GetParam().tabsToList);
  shell_->Press("Enter");
  shell_->Settle();
  shell_->ClearLine();
  EXPECT_FALSE(FileExists(home_->Path() + "/ran-key")) << shell_->Dump();
  EXPECT_FALSE(FileExists(home_->Path() + "/ran-tip")) << shell_->Dump();
}

INSTANTIATE_TEST_SUITE_P(Shells, HostileCatalogue, ::testing::ValuesIn(shells()),
                         [](const auto& test) { return test.param.name; });

// A description of two lines is shown as one tooltip with the two characters
// backslash and "n" between the lines, in every shell; a control character
// in it is shown as its escape.
class TwoLineTooltip : public RealShell {
 protected:
  void PrepareSandbox() override {
    const std::string catalogue = R"J({"groups": {"ops": {"objectTypes": {"job": {"actions": {
      "run": {"index": 0, "parameters": {
        "alpha": {"keys": ["--alpha"], "optionality": "optional", "index": 0,
                  "help": {"valueSymbol": "A", "description": ["First line.", "Second line."]}},
        "beta": {"keys": ["--beta"], "optionality": "optional", "index": 1,
                 "help": {"valueSymbol": "B", "description": ["Odd\u202echaracter."]}}},
        )J" + std::string(kOkResponse) +
                                  "}}}}}}}";
    ServeCatalogue(catalogue);
  }
};

TEST_P(TwoLineTooltip, TheLineSeparatorIsShownAsBackslashN) {
  const std::vector<std::string> listed =
      listedBelowPrompt(shell_->Complete("zorv run ops/job --", GetParam().tabsToList));
  EXPECT_TRUE(HasLineWith(listed, "(Optional) First line.\\nSecond line.")) << shell_->Dump();
  EXPECT_TRUE(HasLineWith(listed, "(Optional) Odd\\u202echaracter.")) << shell_->Dump();
}

INSTANTIATE_TEST_SUITE_P(Shells, TwoLineTooltip, ::testing::ValuesIn(shells()),
                         [](const auto& test) { return test.param.name; });

INSTANTIATE_TEST_SUITE_P(Shells, RealShell, ::testing::ValuesIn(shells()),
                         [](const auto& test) { return test.param.name; });

// The bash and the zsh block both in ~/.profile, which sh and bash read at
// login and zsh through ~/.zprofile: every shell starts without a word of
// error on the screen, and TAB completes in bash and zsh.
TEST(LoginShells, ABlockForAnotherShellInTheProfileIsSilent) {
  Sandbox sandbox;
  ASSERT_TRUE(sandbox.Started()) << sandbox.Banner();
  CompletionHome home(sandbox);
  const std::string begin = "### Begin Ostrel ZORV command line interface autocomplete\n";
  const std::string end = "### End Ostrel ZORV command line interface autocomplete\n";
  // Login shells set PATH anew from /etc/profile.
  WriteFile(home.Path() + "/.profile", "PATH=\"$HOME/bin:$PATH\"\ncd \"$HOME\"\nPS1='READY> '\n" +
                                           begin + "eval \"$(zorv --autocomplete=init:bash)\"\n" +
                                           end + begin +
                                           "eval \"$(zorv --autocomplete=init:zsh)\"\n" + end);
  WriteFile(home.Path() + "/.zprofile", ". \"$HOME/.profile\"\n");
  struct Login {
    std::string name;
    std::vector<std::string> command;
    bool completes;
  };
  for (const Login& login : std::vector<Login>{{"sh", {"/usr/bin/dash", "-l"}, false},
                                               {"bash", {"/usr/bin/bash", "-l"}, true},
                                               {"zsh", {"/usr/bin/zsh", "-d", "-l"}, true}}) {
    const std::string socketDir = home.Path() + "/" + login.name;
    ::mkdir(socketDir.c_str(), 0700);
    TmuxShell shell(socketDir, login.command, home.Env());
    ASSERT_TRUE(shell.WaitFor("READY>")) << login.name << "\n" << shell.Dump();
    shell.Settle();
    for (const std::string& line : shell.Screen()) {
      EXPECT_NE(line.find("READY>"), std::string::npos) << login.name << "\n" << shell.Dump();
    }
    if (!login.completes) continue;
    shell.Type("zorv lis");
    shell.Press("Tab");
    EXPECT_TRUE(shell.WaitFor("READY> zorv list")) << login.name << "\n" << shell.Dump();
  }
}

}  // namespace
}  // namespace zorv::e2e::completion
