#include <gtest/gtest.h>

#include "scripting_fixture.h"
#include "support/json/json.h"

namespace zorv::e2e::scripting {
namespace {

constexpr char kTrialSubaccount[] = "545097af-f930-4e0c-88b8-e3c87cc8307a";

using JqE2E = ScriptingE2E;

TEST_F(JqE2E, EachResultIsPrintedAsJqRawOutputPrintsIt) {
  // The same answer through the jq command, as --format json prints it.
  const RunOutput json = Zorv({"--format", "json", "list", "accounts/subaccount"});
  ASSERT_EQ(json.exitCode, 0) << json.err;

  struct Case {
    std::string expression;
  } cases[] = {
      {".value[].guid"},          // texts, one a line
      {".value[0]"},              // an object, indented
      {"[.value[].production]"},  // a list of booleans
      {".value | length"},        // a number
      {".value[] | select(.region == \"eu10\") | {guid, displayName}"},
      {".value[] | select(.guid == \"none\")"},  // no result at all
      {"\"a\\tb\", \"line\\nbreak\""},           // texts with a tab and a line feed
  };
  for (const Case& c : cases) {
    const RunOutput filtered = Zorv({"--jq", c.expression, "list", "accounts/subaccount"});
    EXPECT_EQ(filtered.exitCode, 0) << c.expression << "\n" << filtered.err;
    EXPECT_EQ(filtered.err, "") << c.expression;
    const RunOutput jq = Run("/usr/bin/jq", {"-r", c.expression}, json.out);
    ASSERT_EQ(jq.exitCode, 0) << c.expression << jq.err;
    EXPECT_EQ(filtered.out, jq.out) << c.expression;
  }
  // The first of the README's examples.
  const RunOutput guids = Zorv({"--jq", ".value[].guid", "list", "accounts/subaccount"});
  ASSERT_EQ(Lines(guids.out).size(), 5u) << guids.out;
  EXPECT_EQ(Lines(guids.out)[0], kTrialSubaccount);
}

TEST_F(JqE2E, TheFilterOverridesTheFormatAndFiltersTheLastAnswerOfAWait) {
  // A text format from the command line or the configuration gives way.
  ASSERT_EQ(Zorv({"set", "config", "--format", "text"}).exitCode, 0);
  const RunOutput text = Zorv(
      {"--format", "text", "--jq", ".displayName", "get", "accounts/subaccount", kTrialSubaccount});
  EXPECT_EQ(text.exitCode, 0) << text.err;
  EXPECT_EQ(text.out, "Trial Playground\n");

  ASSERT_EQ(Control("POST", "/__sandbox/config", R"({"subaccountCreationDelayMs": 300})").status,
            200);
  const RunOutput waited =
      Zorv({"--jq", ".state", "create", "accounts/subaccount", "--display-name", "Waited",
            "--subdomain", "waited-jq", "--region", "eu10", "--wait", "5s"},
           {{"ZORV_MIN_ALLOWED_ASYNC_WAIT_DURATION_SECONDS", "1"}});
  EXPECT_EQ(waited.exitCode, 0) << waited.err;
  EXPECT_EQ(waited.out, "OK\n");
  EXPECT_EQ(waited.err, "");
}

TEST_F(JqE2E, AFilterThatCannotAnswerIsAnErrorNeverAnEmptyValue) {
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::vector<std::string> inErr;
  } cases[] = {
      // The engine's compile message, with the line of the expression.
      {{"--jq", ".value[", "list", "accounts/subaccount"},
       1,
       {"The expression of option '--jq' is not valid:", "syntax error", "line 1"}},
      // A filter that fails at run time: the engine's message.
      {{"--jq", ".value | .guid", "list", "accounts/subaccount"},
       1,
       {"The expression of option '--jq' failed: Cannot index array with string \"guid\""}},
      {{"--jq", "error(\"stop here\")", "list", "accounts/subaccount"},
       1,
       {"The expression of option '--jq' failed: stop here"}},
      // An expression that never ends is stopped by the engine's budget.
      {{"--jq", "last(range(1e15))", "list", "accounts/subaccount"},
       1,
       {"The expression of option '--jq' failed: the query ran longer than its budget"}},
      // Answers that are not JSON.
      {{"--jq", ".", "--version"}, 1, {"The answer of this command is not JSON"}},
      {{"--jq", ".", "help", "list", "accounts/subaccount"},
       1,
       {"The answer of this command is not JSON"}},
      // The value itself.
      {{"--jq"},
       1,
       {"Missing value for option: --jq",
        "--jq        Print the results of a jq expression on the JSON output"}},
      {{"--jq=", "list", "accounts/subaccount"}, 1, {"Missing value for option: --jq"}},
      {{"--jq", "--verbose", "list", "accounts/subaccount"}, 1, {"Missing value for option: --jq"}},
      {{"--jq", ".value[] | \"\xff\"", "list", "accounts/subaccount"},
       1,
       {"Value of option is not valid UTF-8: --jq"}},
  };
  for (const Case& c : cases) {
    const RunOutput r = Zorv(c.args);
    std::string line;
    for (const std::string& w : c.args) line += w + " ";
    EXPECT_EQ(r.exitCode, c.exitCode) << line << "\n" << r.err;
    EXPECT_EQ(r.out, "") << line;
    for (const std::string& text : c.inErr) {
      EXPECT_NE(r.err.find(text), std::string::npos) << line << "\n" << r.err;
    }
    EXPECT_NE(r.err.find("ERROR"), std::string::npos) << line << "\n" << r.err;
  }
}

TEST_F(JqE2E, AFailingCommandKeepsItsErrorAndTheFilterIsNotRun) {
  const RunOutput r = Zorv({"--jq", ".", "get", "accounts/subaccount", "no-such-subaccount"});
  EXPECT_NE(r.exitCode, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err.find("--jq"), std::string::npos) << r.err;
}

TEST_F(JqE2E, TextsOfTheAnswerCannotReachTheTerminalAsControls) {
  const RunOutput r = Zorv({"--jq", "\"\\u001b]0;title\\u0007\"", "list", "accounts/subaccount"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "\\u001b]0;title\\u0007\n");
}

TEST_F(JqE2E, TheOptionIsListedAndCompleted) {
  const RunOutput help = Zorv({"help"});
  EXPECT_NE(help.out.find("--jq"), std::string::npos) << help.out;
  const RunOutput keys = Zorv({"--j", "--autocomplete=ac:1:bash:--j"});
  EXPECT_EQ(keys.out, "--jq");
  // A missing expression has nothing to offer.
  const RunOutput value = Zorv({"--jq", "--autocomplete=ac:1:bash:"});
  EXPECT_EQ(value.exitCode, 0) << value.err;
  EXPECT_EQ(value.out, "");
}

}  // namespace
}  // namespace zorv::e2e::scripting
