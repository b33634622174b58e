#include "support/options/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zorv::options {
namespace {

using Words = std::vector<std::string>;

// The parse result in one line: the options that are set, or the failure.
std::string describe(const ParseResult& r) {
  if (!r.ok()) return "fail " + r.failedKey + ": " + r.errorText;
  const Options& o = r.options;
  std::string out;
  const auto add = [&out](bool on, const std::string& text) {
    if (!on) return;
    if (!out.empty()) out += ' ';
    out += text;
  };
  add(o.Help, "help");
  add(o.HelpAll, "all");
  add(o.Info, "info");
  add(o.Verbose, "verbose");
  add(o.Version, "version");
  add(!o.Config.empty(), "config=" + o.Config);
  add(!o.Format.empty(), "format=" + o.Format);
  add(!o.Jq.empty(), "jq=" + o.Jq);
  return out;
}

struct Case {
  Words words;
  std::string want;
  Words rest;  // the words left for the action word and after it
};

class OptionsTest : public ::testing::Test {
 protected:
  void TearDown() override { ResetForTest(); }
};

TEST_F(OptionsTest, Parse) {
  const std::string unsupported =
      "' is not a supported output format. Enter 'json' as value for option";
  const std::vector<Case> cases = {
      {{}, "info", {}},
      {{"--verbose"}, "info verbose", {}},
      {{"--info"}, "info", {}},
      {{"--version", "list", "x"}, "version", {"list", "x"}},
      {{"--format", "JSON", "list"}, "format=json", {"list"}},
      {{"--format=Text", "list"}, "format=text", {"list"}},
      {{"--format", "json", "--format", "text", "a"}, "format=text", {"a"}},
      {{"--config=/tmp/c.json", "list"}, "config=/tmp/c.json", {"list"}},
      {{"--config", "a=b", "list"}, "config=a=b", {"list"}},
      {{"--config=-dash", "x"}, "config=-dash", {"x"}},
      {{"--config=", "list"}, "", {"list"}},
      {{"--config", "", "list"}, "", {"list"}},
      {{"--verbose=true", "list"}, "verbose", {"true", "list"}},
      {{"list", "accounts/subaccount", "--verbose"},
       "",
       {"list", "accounts/subaccount", "--verbose"}},
      {{"list", "x", "--help"}, "help", {"list", "x", "--help"}},
      {{"--help"}, "help", {}},
      {{"--help", "list"}, "help", {"list"}},
      {{"--help", "all"}, "all info", {}},
      {{"--help=all", "x"}, "all", {"x"}},
      {{"--help", "ALL"}, "help", {"ALL"}},
      {{"--help-all"}, "all info", {}},
      {{"--help", "--verbose"}, "help verbose", {}},
      {{"--format"}, "fail --format: Missing value for option", {}},
      {{"--format", "--verbose"}, "fail --format: Missing value for option", {"--verbose"}},
      {{"--config"}, "fail --config: Missing value for option", {}},
      {{"--format", "xml"}, "fail --format: 'xml" + unsupported, {}},
      {{"--format="}, "fail --format: '" + unsupported, {""}},
      {{"--foo", "list"}, "fail --foo: Unknown option", {"list"}},
      {{"--foo=bar"}, "fail --foo: Unknown option", {"bar"}},
      {{"--verbos"}, "fail --verbos: Unknown option", {}},
      {{"-v"}, "fail -v: Unknown option", {}},
      {{"--VERBOSE"}, "fail --VERBOSE: Unknown option", {}},
      {{"--verbose", "--foo=x=y"}, "fail --foo: Unknown option", {"x=y"}},
      {{"-"}, "fail -: Unknown option", {}},
      {{"--"}, "fail --: Unknown option", {}},
      {{"-=x"}, "fail -: Unknown option", {"x"}},
      {{"=x"}, "", {"=x"}},
      {{"", "--verbose"}, "", {"", "--verbose"}},
      {{"--verbose", ""}, "verbose", {""}},
      // The filter reads JSON, whatever format was asked for.
      {{"--jq", ".value[]", "list"}, "format=json jq=.value[]", {"list"}},
      {{"--format", "text", "--jq=.a", "x"}, "format=json jq=.a", {"x"}},
      {{"--jq", ".a", "--jq", ".b"}, "info format=json jq=.b", {}},
      {{"--jq"}, "fail --jq: Missing value for option", {}},
      {{"--jq="}, "fail --jq: Missing value for option", {}},
      {{"--jq", "--verbose"}, "fail --jq: Missing value for option", {"--verbose"}},
      {{"--jq", ".a\xff"}, "fail --jq: Value of option is not valid UTF-8", {}},
      {{"--jq", "\"\xc3\xa9\""}, "info format=json jq=\"\xc3\xa9\"", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.words));
    command::lexer::Lexer lex = command::lexer::New(c.words);
    EXPECT_EQ(describe(parseOptions(lex)), c.want);
    if (c.want.starts_with("fail")) continue;  // a failure ends the run; the rest is unused
    EXPECT_EQ(lex.Words(), c.rest);
  }
}

TEST_F(OptionsTest, BadInputNeverCrashes) {
  const std::string longWord(1 << 20, 'x');
  const std::vector<Words> inputs = {
      {"", "", ""},
      {"--config=" + longWord},
      {"--" + longWord + "=" + longWord},
      {"--format", "\xff\xfe"},
      {"--\xc3\x28"},
      {"--format=\xe2\x82", "--verbose"},
      {"=", "==", "-=", "--="},
      {"--config", "=", "--format", "=json"},
      {std::string("--ver\0bose", 10)},
  };
  for (const auto& words : inputs) {
    command::lexer::Lexer lex = command::lexer::New(words);
    const ParseResult r = parseOptions(lex);
    EXPECT_EQ(r.failedKey.find('='), std::string::npos) << "the key never carries its value";
    if (!r.ok()) {
      EXPECT_FALSE(r.failedKey.empty());
      EXPECT_FALSE(r.errorText.empty());
    }
  }
}

TEST_F(OptionsTest, FailureFormatQuotesTheValueAsGiven) {
  command::lexer::Lexer lex = command::lexer::New({"--format", "\xff"});
  EXPECT_EQ(parseOptions(lex).errorText,
            "'\xff' is not a supported output format. Enter 'json' as value for option");
}

TEST_F(OptionsTest, InitOptionsStoresTheRunOptions) {
  command::lexer::Lexer ok = command::lexer::New({"--verbose", "--format", "json", "list"});
  EXPECT_TRUE(InitOptions(ok).ok());
  EXPECT_TRUE(RunOptions.Verbose);
  EXPECT_EQ(RunOptions.Format, "json");

  command::lexer::Lexer bad = command::lexer::New({"--verbose", "--nope"});
  EXPECT_FALSE(InitOptions(bad).ok());
  EXPECT_FALSE(RunOptions.Verbose) << "all options empty on failure";
  EXPECT_EQ(RunOptions.Format, "");
}

TEST_F(OptionsTest, HelpActionWord) {
  struct HelpCase {
    Words words;
    bool applied;
    std::string want;
    Words rest;
  };
  const std::vector<HelpCase> cases = {
      {{"help"}, true, "help", {}},
      {{"help", "all"}, true, "help all", {}},
      {{"help", "help"}, true, "help", {}},
      {{"help", "help", "help"}, true, "help", {"help"}},
      {{"help", "list", "x"}, true, "help", {"list", "x"}},
      {{"help", "ALL"}, true, "help", {"ALL"}},
      {{"Help"}, false, "", {"Help"}},
      {{"list", "help"}, false, "", {"list", "help"}},
      {{"--help"}, false, "", {"--help"}},
      {{}, false, "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.words));
    ResetForTest();
    command::lexer::Lexer lex = command::lexer::New(c.words);
    EXPECT_EQ(ApplyHelpActionWord(lex), c.applied);
    ParseResult view;
    view.options = RunOptions;
    EXPECT_EQ(describe(view), c.want);
    EXPECT_EQ(lex.Words(), c.rest);
  }
}

TEST_F(OptionsTest, MergeFromConfiguration) {
  MergeFromConfiguration(true, "json");
  EXPECT_TRUE(RunOptions.Verbose);
  EXPECT_EQ(RunOptions.Format, "json");

  ResetForTest();
  RunOptions.Verbose = true;
  RunOptions.Format = "text";
  MergeFromConfiguration(false, "json");
  EXPECT_TRUE(RunOptions.Verbose) << "the configuration cannot switch verbose off";
  EXPECT_EQ(RunOptions.Format, "text") << "the command line wins";
}

TEST_F(OptionsTest, KeyToHelp) {
  const auto& help = KeyToHelp();
  EXPECT_EQ(help.size(), 7u);
  EXPECT_EQ(help.at("--version"), "Display version information");
  EXPECT_EQ(help.at("--help"), "Display help");
  EXPECT_EQ(help.at("--config"), "Specify location of configuration file");
  EXPECT_EQ(help.at("--info"), "Show version and current context");
  EXPECT_EQ(help.at("--verbose"), "Print tracing information for support");
  EXPECT_EQ(help.at("--format"), "Change output format. Valid values: text (default), json");
  EXPECT_EQ(help.at("--jq"), "Print the results of a jq expression on the JSON output");
  EXPECT_EQ(help.count("--help-all"), 0u);
}

}  // namespace
}  // namespace zorv::options
