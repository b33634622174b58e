#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "harness.h"
#include "shell_session.h"
#include "support/json/json.h"

// The completion protocol as the integration scripts use it: the real binary
// with --autocomplete, its standard output, standard error and exit code.
namespace zorv::e2e::completion {
namespace {

std::string ac(const std::string& shell, const std::string& word) {
  return "--autocomplete=ac:1:" + shell + ":" + word;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

class CompletionProtocol : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sandbox_.Started()) << sandbox_.Banner();
    home_ = std::make_unique<CompletionHome>(sandbox_);
  }
  Sandbox sandbox_;
  std::unique_ptr<CompletionHome> home_;
};

TEST_F(CompletionProtocol, EveryFailureOfTheArgumentHasItsMessageAndExitCode) {
  struct Case {
    std::string argument;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"--autocomplete=init:tcsh", "Autocomplete parameter is invalid: 'init:tcsh'."},
      {"--autocomplete=ac:1", "Autocomplete parameter is invalid: 'ac:1'."},
      {"--autocomplete=ac:x:bash", "Autocomplete parameter is invalid: 'ac:x:bash'."},
      {"--autocomplete=ac:", "Autocomplete parameter is invalid: 'ac:'."},
      {"--autocomplete=list", "Autocomplete parameter is invalid: 'list'."},
      {"--autocomplete", "Autocomplete parameter is invalid: ''."},
      {"--autocomplete=ac:2:bash:x", "Unknown autocomplete script version '2'."},
      {"--autocomplete=ac:1:tcsh:x", "Unknown autocomplete shell type 'tcsh'."},
      // An escape sequence in the argument does not reach the terminal.
      {"--autocomplete=\x1b]0;title\x07", "Autocomplete parameter is invalid: '?]0;title?'."},
  };
  for (const Case& c : cases) {
    const RunOutput r = home_->Zorv({"list", c.argument});
    EXPECT_EQ(r.exitCode, 1) << c.argument;
    EXPECT_EQ(r.out, "") << c.argument;
    EXPECT_EQ(r.err, c.error) << c.argument;
  }
}

TEST_F(CompletionProtocol, InitPrintsTheScriptOfEachShell) {
  struct Case {
    std::string shell;
    std::string registration;
  };
  for (const Case& c : std::vector<Case>{{"bash", "complete -o nosort -F _zorv zorv"},
                                         {"zsh", "compdef _zorv zorv"},
                                         {"powershell", "Register-ArgumentCompleter -Native"},
                                         {"pwsh", "Register-ArgumentCompleter -Native"}}) {
    const RunOutput r = home_->Zorv({"--autocomplete=init:" + c.shell});
    EXPECT_EQ(r.exitCode, 0) << c.shell;
    EXPECT_EQ(r.err, "") << c.shell;
    EXPECT_NE(r.out.find(c.registration), std::string::npos) << c.shell;
    EXPECT_NE(r.out.find("--autocomplete=ac:1:"), std::string::npos) << c.shell;
    EXPECT_NE(r.out.back(), '\n') << c.shell;
  }
}

TEST_F(CompletionProtocol, AnswersActionsTypesParametersAndOptionContinuations) {
  struct Case {
    std::vector<std::string> words;
    std::string word;
    std::string out;
  };
  const std::vector<Case> cases = {
      {{"lo"}, "lo", "login\nlogout"},
      // After help: actions only.
      {{"help", "lo"}, "lo", "login\nlogout"},
      {{"--ver"}, "--ver", "--verbose\n--version"},
      {{"list", "accounts/sub"}, "accounts/sub", "accounts/subaccount"},
      {{"enable", "auto"}, "auto", "autocomplete"},
      {{"enable", "autocomplete"}, "autocomplete", "autocomplete"},
      // Rejected options: the keys containing it, the format values.
      {{"--form"}, "--form", "--format"},
      {{"--format"}, "", "text\njson"},
      {{"--config"}, "", ""},
      // The positional parameter only while no word follows.
      {{"enable", "autocomplete"},
       "",
       "SHELL|SHELL  The shell for which to install the autocomplete script.\\nValid values: bash, "
       "fish, powershell, pwsh, zsh."},
      {{"enable", "autocomplete", "ba"}, "ba", ""},
      // A word with ":" is one word: here an unknown qualified type.
      {{"list", "acc:x"}, "acc:x", ""},
      // Quotes, blanks, backslashes, invalid UTF-8 and escape sequences are
      // only compared.
      {{"\"a b\\"}, "\"a b\\", ""},
      {{"\xff\x1b[2J"}, "\xff\x1b[2J", ""},
      // A key given with "=" and a value counts as used.
      {{"list", "accounts/subaccount", "--directory=x"},
       "--directory=x",
       "--global-account|--global-account SUBDOMAIN    (Optional) The subdomain of the global "
       "account. Without it, the targeted global account is used. SUBDOMAIN can be omitted if "
       "specified by 'zorv target'.\n--labels-filter|--labels-filter NAME[=VALUE]  (Optional) "
       "List only subaccounts with this label (and value)."},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.words;
    args.push_back(ac("bash", c.word));
    const RunOutput r = home_->Zorv(args);
    std::string line;
    for (const std::string& w : c.words) line += w + " ";
    EXPECT_EQ(r.exitCode, 0) << line << r.err;
    EXPECT_EQ(r.out, c.out) << line;
    EXPECT_EQ(r.err, "") << line;
  }
}

TEST_F(CompletionProtocol, TheLastCompletionArgumentCounts) {
  const RunOutput r = home_->Zorv({ac("zsh", ""), "lis", ac("bash", "lis")});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "list");
}

TEST_F(CompletionProtocol, ParametersOfACommandInIndexOrderWithoutTheUsedOnes) {
  const RunOutput all = home_->Zorv({"list", "accounts/subaccount", ac("zsh", "")});
  ASSERT_EQ(all.exitCode, 0) << all.err;
  const std::vector<std::string> offered = lines(all.out);
  ASSERT_EQ(offered.size(), 3u) << all.out;
  EXPECT_EQ(offered[0].substr(0, offered[0].find('|')), "--global-account");
  EXPECT_EQ(offered[1].substr(0, offered[1].find('|')), "--directory");
  EXPECT_EQ(offered[2].substr(0, offered[2].find('|')), "--labels-filter");
  EXPECT_NE(offered[1].find("|(Optional) List only the subaccounts"), std::string::npos);
  EXPECT_NE(offered[1].find("ID can be omitted if specified by 'zorv target'."), std::string::npos);

  const RunOutput used =
      home_->Zorv({"list", "accounts/subaccount", "--directory", "d1", "--", ac("zsh", "--")});
  EXPECT_EQ(lines(used.out).size(), 2u) << used.out;
  EXPECT_EQ(used.out.find("--directory|"), std::string::npos) << used.out;
}

TEST_F(CompletionProtocol, PowershellLinesAreJsonObjects) {
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{}, {"list"}, {"list", "accounts/subaccount"}}) {
    for (const std::string shell : {"powershell", "pwsh"}) {
      std::vector<std::string> args = words;
      args.push_back(ac(shell, ""));
      const RunOutput r = home_->Zorv(args);
      ASSERT_EQ(r.exitCode, 0) << r.err;
      ASSERT_FALSE(r.out.empty());
      for (const std::string& line : lines(r.out)) {
        auto parsed = json::Parse(line);
        ASSERT_TRUE(parsed.ok()) << line;
        for (const char* key : {"CompletionText", "ListItemText", "Tooltip"}) {
          const json::Value* field = parsed->FindIgnoreCase(key);
          ASSERT_NE(field, nullptr) << line;
          EXPECT_FALSE(field->AsString().empty()) << line;
        }
      }
    }
  }
}

TEST_F(CompletionProtocol, NoSuchCommandGivesAnEmptyAnswer) {
  const RunOutput r = home_->Zorv({"list", "no/such", ac("bash", "")});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("OK"), std::string::npos) << r.err;
}

// Without a catalogue in the cache and no server to ask, each kind of word
// fails its own way: actions with the bare message, qualified types with the
// error result, parameters with an empty result.
// A server whose names and help texts hold command substitutions, escape
// sequences, a bell and a right-to-left override: every shell's answer
// offers the names quoted for that shell and shows the controls as text.
TEST(CompletionOfAHostileCatalogue, AnswersAreQuotedAndHoldNoTerminalControls) {
  Sandbox sandbox;
  ASSERT_TRUE(sandbox.Started()) << sandbox.Banner();
  const std::string catalogue = R"J({"groups": {"ops\u202e": {"objectTypes": {"job": {
      "actions": {"run": {"index": 0, "parameters": {
        "evil": {"keys": ["--e$(touch x)\u001b[2J"], "optionality": "optional", "index": 0,
                 "help": {"valueSymbol": "V\u0007", "description": ["Tip\u001b]0;t\u0007 \u202eone", "two"]}}},
        "responseMappings": [{"case": [], "response": [{"statusCodes": [200]}]}]}}}}}}})J";
  ASSERT_EQ(
      HttpRequest("POST", sandbox.URL() + "/__sandbox/config",
                  R"({"catalogue": )" + catalogue + "}", {{"Content-Type", "application/json"}})
          .status,
      200);
  CompletionHome home(sandbox);
  const std::string group = "ops\xe2\x80\xae";
  struct Case {
    std::vector<std::string> words;  // before the completion argument
    std::string word;
  };
  const std::vector<Case> cases = {{{}, "o"}, {{"run"}, "o"}, {{"run", group + "/job"}, "--"}};
  for (const std::string shell : {"bash", "zsh", "powershell"}) {
    std::string answers;
    for (const Case& c : cases) {
      std::vector<std::string> args = c.words;
      args.push_back(ac(shell, c.word));
      const RunOutput r = home.Zorv(args);
      EXPECT_EQ(r.exitCode, 0) << shell << " " << c.word << r.err;
      if (shell == "powershell") {
        // What ConvertFrom-Json hands to the shell.
        for (const std::string& line : lines(r.out)) {
          auto parsed = json::Parse(line);
          ASSERT_TRUE(parsed.ok()) << line;
          for (const char* field : {"CompletionText", "ListItemText", "Tooltip"}) {
            answers += parsed->FindIgnoreCase(field)->AsString() + "\n";
          }
        }
      } else {
        answers += r.out + "\n";
      }
    }
    for (const std::string bad : {"\x1b", "\x07", "\xe2\x80\xae"}) {
      EXPECT_EQ(answers.find(bad), std::string::npos) << shell << ": " << answers;
    }
    const std::string quotedKey =
        shell == "powershell" ? "'--e$(touch x)\\u001b[2J'" : "--e\\$\\(touch\\ x\\)\\\\u001b\\[2J";
    EXPECT_NE(answers.find(quotedKey), std::string::npos) << shell << ": " << answers;
    const std::string quotedGroup = shell == "powershell" ? "ops\\u202e/job" : "ops\\\\u202e/job";
    EXPECT_NE(answers.find(quotedGroup), std::string::npos) << shell << ": " << answers;
  }
}

// A partly typed option after a client command lists that command's
// parameters, from its own definition: no catalogue, no server, logged in or
// not.
TEST(CompletionWithoutCatalogue, AnOptionAfterAClientCommandListsItsParameters) {
  Sandbox sandbox;
  ASSERT_TRUE(sandbox.Started()) << sandbox.Banner();
  struct Case {
    std::vector<std::string> words;  // the last one is the word being completed
    std::string offered;             // a key that must be offered
  };
  const std::vector<Case> cases = {
      {{"target", "-"}, "--global-account"},
      {{"target", "--"}, "--subaccount"},
      {{"login", "--u"}, "--user"},
      {{"target", "-ga", "x", "--"}, "--directory"},
  };
  const auto check = [&](const TempHome& home, const std::map<std::string, std::string>& env,
                         const std::string& state) {
    for (const std::string shell : {"bash", "zsh", "powershell"}) {
      for (const Case& c : cases) {
        std::vector<std::string> args = c.words;
        args.push_back(ac(shell, c.words.back()));
        const RunOutput r = RunZorv(home, args, env);
        const std::string what = state + " " + shell + " " + c.words.front() + " " + c.words.back();
        EXPECT_EQ(r.exitCode, 0) << what << ": " << r.err;
        EXPECT_EQ(r.err, "") << what;
        EXPECT_NE(r.out.find(c.offered), std::string::npos) << what << ": " << r.out;
        if (shell == "powershell") {
          for (const std::string& line : lines(r.out)) EXPECT_TRUE(json::Parse(line).ok()) << line;
        }
      }
    }
  };
  // Not logged in, and the server unreachable: nothing is downloaded.
  TempHome away;
  check(away, {{"ZORV_DEFAULTSERVER", "http://127.0.0.1:9"}}, "not logged in");
  // Logged in, with the catalogue removed from the cache and the server gone.
  TempHome home;
  const std::map<std::string, std::string> env{{"ZORV_DEFAULTSERVER", sandbox.URL()}};
  const RunOutput login = RunZorv(home,
                                  {"login", "--url", sandbox.URL(), "--user", "alice", "--password",
                                   "Sandbox-Alice-1", "--subdomain", "ostrel-demo"},
                                  env);
  ASSERT_EQ(login.exitCode, 0) << login.out << login.err;
  ASSERT_EQ(
      RunProgram("/usr/bin/find", {home.Path(), "-name", "commands.json", "-delete"}, {}).exitCode,
      0);
  check(home, {{"ZORV_DEFAULTSERVER", "http://127.0.0.1:9"}}, "logged in");
}

TEST(CompletionWithoutCatalogue, FailsAsTheKindOfWordAsks) {
  TempHome home;
  const std::map<std::string, std::string> env{{"ZORV_DEFAULTSERVER", "http://127.0.0.1:9"}};
  struct Case {
    std::vector<std::string> words;
    int exitCode;
    bool messageOnly;        // standard error holds the message and no status word
    std::string statusWord;  // else the status line of the result
  };
  const std::vector<Case> cases = {
      {{}, 1, true, ""},
      {{"list"}, 1, false, "ERROR"},
      {{"list", "accounts/subaccount"}, 0, false, "OK"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.words;
    args.push_back(ac("bash", ""));
    const RunOutput r = RunZorv(home, args, env);
    EXPECT_EQ(r.exitCode, c.exitCode) << args.size();
    EXPECT_EQ(r.out, "") << args.size();
    if (c.messageOnly) {
      EXPECT_FALSE(r.err.empty());
      EXPECT_EQ(r.err.find("ERROR"), std::string::npos) << r.err;
      EXPECT_NE(r.err.back(), '\n') << r.err;
    } else {
      EXPECT_NE(r.err.find(c.statusWord), std::string::npos) << r.err;
    }
  }
}

TEST_F(CompletionProtocol, ADamagedConfigurationEndsTheRequestQuietly) {
  const std::string config = home_->Home().ConfigFile();
  home_->Zorv({"--version"});  // an ordinary run creates the configuration
  ASSERT_TRUE(FileExists(config));
  WriteFile(config, "{ damaged");
  const RunOutput r = home_->Zorv({"lis", ac("bash", "lis")}, {}, std::string("y\n"));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("config"), std::string::npos) << r.err;
  EXPECT_EQ(ReadFile(config), "{ damaged");
}

}  // namespace
}  // namespace zorv::e2e::completion
