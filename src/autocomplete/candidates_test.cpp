#include "autocomplete/candidates.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/json/json.h"

namespace zorv::autocomplete {
namespace {

using Kind = CompletionArgument::Kind;

TEST(CompletionArgument, IsReadAsInitAsARequestOrAsAnError) {
  struct Case {
    std::string word;
    Kind kind;
    std::string shellType;
    std::string wordToComplete;
    std::string errorText;
  };
  const std::vector<Case> cases = {
      {"--autocomplete=init:zsh", Kind::Init, "zsh", "", ""},
      {"--autocomplete=init:pwsh:extra", Kind::Init, "pwsh", "", ""},
      {"--autocomplete=ac:1:bash:", Kind::Complete, "bash", "", ""},
      {"--autocomplete=ac:1:bash", Kind::Complete, "bash", "", ""},
      {"--autocomplete=ac:01:zsh:x", Kind::Complete, "zsh", "x", ""},
      {"--autocomplete=ac:1:powershell:lis", Kind::Complete, "powershell", "lis", ""},
      // The word is the whole rest, ":" and "=" included.
      {"--autocomplete=ac:1:bash:a:b", Kind::Complete, "bash", "a:b", ""},
      {"--autocomplete=ac:1:bash:--key=v", Kind::Complete, "bash", "--key=v", ""},
      {"--autocomplete=ac:1:bash:\"a b\\", Kind::Complete, "bash", "\"a b\\", ""},
      {"--autocomplete=init:fish", Kind::Init, "fish", "", ""},
      {"--autocomplete=ac:1:fish:--di", Kind::Complete, "fish", "--di", ""},
      {"--autocomplete=init:tcsh", Kind::Invalid, "", "",
       "Autocomplete parameter is invalid: 'init:tcsh'."},
      {"--autocomplete=ac:1", Kind::Invalid, "", "", "Autocomplete parameter is invalid: 'ac:1'."},
      {"--autocomplete=ac:x:bash", Kind::Invalid, "", "",
       "Autocomplete parameter is invalid: 'ac:x:bash'."},
      {"--autocomplete=ac:2:bash:x", Kind::Invalid, "", "",
       "Unknown autocomplete script version '2'."},
      {"--autocomplete=ac:1:tcsh:x", Kind::Invalid, "", "",
       "Unknown autocomplete shell type 'tcsh'."},
      {"--autocompleteX", Kind::Invalid, "", "", "Autocomplete parameter is invalid: ''."},
  };
  for (const Case& c : cases) {
    const CompletionArgument a = ParseCompletionArgument(c.word);
    EXPECT_EQ(a.kind, c.kind) << c.word;
    EXPECT_EQ(a.shellType, c.shellType) << c.word;
    EXPECT_EQ(a.wordToComplete, c.wordToComplete) << c.word;
    EXPECT_EQ(a.errorText, c.errorText) << c.word;
    EXPECT_EQ(a.script.empty(), c.kind != Kind::Init) << c.word;
  }
  EXPECT_TRUE(IsCompletionArgument("--autocomplete="));
  EXPECT_FALSE(IsCompletionArgument("--autocomplet"));
  EXPECT_FALSE(IsCompletionArgument("-autocomplete=init:zsh"));
}

command::Metadata catalogue() {
  command::Definition hidden;
  hidden.Help.Hidden = true;
  command::Metadata m;
  m.Groups["accounts"].ObjectTypes["subaccount"].Commands = {
      {"list", command::Definition{}}, {"create", command::Definition{}}, {"purge", hidden}};
  m.Groups["accounts"].ObjectTypes["directory"].Commands = {{"list", command::Definition{}}};
  m.Groups["security"].ObjectTypes["role"].Commands = {{"list", hidden}, {"assign", {}}};
  return m;
}

TEST(Candidates, ActionsAndQualifiedTypesComeFromTheCatalogueAndTheClientCommands) {
  const command::Metadata m = catalogue();
  EXPECT_EQ(GetActionsAndOptions(&m, "s", false),
            (std::vector<std::string>{"--verbose", "--version", "assign", "disable", "list",
                                      "reset", "set", "version"}));
  EXPECT_EQ(GetActionsAndOptions(&m, "ea", true), (std::vector<std::string>{"create"}));
  EXPECT_EQ(GetActionsAndOptions(&m, "--", false),
            (std::vector<std::string>{"--config", "--format", "--help", "--info", "--jq",
                                      "--verbose", "--version"}));
  EXPECT_EQ(GetQualifiedTypes(&m, "list", ""),
            (std::vector<std::string>{"accounts/directory", "accounts/subaccount", "config"}));
  EXPECT_EQ(GetQualifiedTypes(&m, "list", "sub"),
            (std::vector<std::string>{"accounts/subaccount"}));
  EXPECT_EQ(GetQualifiedTypes(&m, "purge", ""), std::vector<std::string>{});
  EXPECT_EQ(GetQualifiedTypes(nullptr, "enable", ""), (std::vector<std::string>{"autocomplete"}));
  EXPECT_EQ(GetOptionContinuations("--form"), (std::vector<std::string>{"--format"}));
  EXPECT_EQ(GetOptionContinuations("--format"), (std::vector<std::string>{"text", "json"}));
  EXPECT_EQ(GetOptionContinuations("--config"), std::vector<std::string>{});
}

command::Parameter parameter(int index, std::vector<std::string> keys, std::string symbol,
                             std::vector<std::string> description) {
  command::Parameter p;
  p.Index = index;
  p.Keys = std::move(keys);
  p.Help.ValueSymbol = std::move(symbol);
  p.Help.Description = std::move(description);
  return p;
}

std::map<std::string, command::Parameter> parameters() {
  std::map<std::string, command::Parameter> ps;
  ps["name"] = parameter(1, {"--name", "-n"}, "NAME", {"The \"display\" name.", "Second line."});
  ps["region"] = parameter(0, {"--region"}, "REGION", {"Where it runs."});
  ps["region"].Optionality = "optional";
  ps["region"].ContextValue = "{subaccount.region}";
  ps["secret"] = parameter(2, {"--secret"}, "S", {});
  ps["secret"].Help.Hidden = true;
  ps["id"] = parameter(3, {}, "ID", {"The ID."});
  ps["id"].Positional = true;
  ps["nokey"] = parameter(4, {}, "X", {});
  return ps;
}

TEST(Candidates, ParametersInIndexOrderWithoutTheHiddenAndTheUsedOnes) {
  const std::vector<completionItem> all = GetParameterItems(parameters(), {}, false);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0], (completionItem{"--region", "--region REGION",
                                    "(Optional) Where it runs. REGION can be omitted if specified "
                                    "by 'zorv target'."}));
  EXPECT_EQ(all[1],
            (completionItem{"--name", "--name NAME", "The \\\"display\\\" name.\\nSecond line."}));
  EXPECT_EQ(all[2], (completionItem{"ID", "ID", "The ID."}));

  // A client command's context values are not mentioned; a used key and any
  // remaining word (for the positional one) leave a parameter out.
  const std::vector<completionItem> rest = GetParameterItems(parameters(), {"-n", "x"}, true);
  ASSERT_EQ(rest.size(), 1u);
  EXPECT_EQ(rest[0].tooltip, "(Optional) Where it runs.");

  const std::vector<completionItem> raw =
      GetParameterItems(parameters(), {"--region=eu", "--regional"}, false, true);
  ASSERT_EQ(raw.size(), 1u);
  EXPECT_EQ(raw[0].tooltip, "The \"display\" name.\nSecond line.");
}

TEST(Candidates, EachShellGetsItsOwnFormat) {
  const std::vector<std::string> simple{"list", "login"};
  EXPECT_EQ(toOutput("bash", simple), "list\nlogin");
  EXPECT_EQ(toOutput("zsh", simple), "list\nlogin");
  EXPECT_EQ(toOutput("pwsh", {"list"}),
            R"({"CompletionText":"list","ListItemText":"list","Tooltip":"list"})");
  EXPECT_EQ(toOutput("bash", {}), "");

  const std::vector<completionItem> items{{"--name", "--name NAME", "The name."},
                                          {"--région", "--région R", ""}};
  EXPECT_EQ(toComplexOutput("bash", items),
            "--name|--name NAME  The name.\n--région|--région R   ");
  EXPECT_EQ(toComplexOutput("zsh", items), "--name|The name.\n--région|");
  EXPECT_EQ(toComplexOutput("powershell", {items[0]}),
            R"({"CompletionText":"--name","ListItemText":"--name NAME","Tooltip":"The name."})");
  EXPECT_EQ(toOutput("fish", simple), "list\nlogin");
  EXPECT_EQ(toComplexOutput("fish", items), "--name\tThe name.\n--région\t");
}

TEST(Candidates, CompletionTextsAreQuotedForTheShell) {
  struct Case {
    std::string text;
    std::string posix;       // bash and zsh
    std::string powershell;  // powershell and pwsh
  };
  const std::vector<Case> cases = {
      // Ordinary names stay as they are.
      {"--name", "--name", "--name"},
      {"accounts/sub-account", "accounts/sub-account", "accounts/sub-account"},
      {"--format=json", "--format=json", "--format=json"},
      {"r\xc3\xa9gion", "r\xc3\xa9gion", "'r\xc3\xa9gion'"},
      // Substitutions, separators, globs, quotes and expansions.
      {"--e$(touch x)", "--e\\$\\(touch\\ x\\)", "'--e$(touch x)'"},
      {"a;b|c&d", "a\\;b\\|c\\&d", "'a;b|c&d'"},
      {"`id`", "\\`id\\`", "'`id`'"},
      {"*?[x]{a,b}~!#", "\\*\\?\\[x\\]\\{a,b\\}\\~\\!\\#", "'*?[x]{a,b}~!#'"},
      {"it's \"q\"", "it\\'s\\ \\\"q\\\"", "'it''s \"q\"'"},
      {"a\\b", "a\\\\b", "'a\\b'"},
      {"x\xe2\x80\x99y", "x\xe2\x80\x99y", "'x\xe2\x80\x99\xe2\x80\x99y'"},
      {"", "''", "''"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QuoteForShell("bash", c.text), c.posix) << c.text;
    EXPECT_EQ(QuoteForShell("zsh", c.text), c.posix) << c.text;
    EXPECT_EQ(QuoteForShell("powershell", c.text), c.powershell) << c.text;
    EXPECT_EQ(QuoteForShell("pwsh", c.text), c.powershell) << c.text;
  }
  // A candidate holding the field separator cannot be offered whole to bash
  // or zsh; PowerShell's JSON lines can.
  EXPECT_EQ(toOutput("bash", {"a|b", "c"}), "c");
  EXPECT_EQ(toComplexOutput("zsh", {{"--a|b", "--a|b V", "T"}, {"--c", "--c V", "T|U"}}),
            "--c|T|U");
  EXPECT_EQ(toOutput("pwsh", {"a|b"}),
            R"({"CompletionText":"'a|b'","ListItemText":"a|b","Tooltip":"a|b"})");
  // Every list carries the quoted completion texts; lists and tooltips are
  // shown, not inserted, and keep the text.
  EXPECT_EQ(toOutput("bash", {"g$(x)/o"}), "g\\$\\(x\\)/o");
  EXPECT_EQ(toOutput("zsh", {"a b"}), "a\\ b");
  EXPECT_EQ(toOutput("pwsh", {"a b"}),
            R"({"CompletionText":"'a b'","ListItemText":"a b","Tooltip":"a b"})");
  const std::vector<completionItem> items{{"--e$(x)", "--e$(x) V", "T $(y)"}};
  EXPECT_EQ(toComplexOutput("bash", items), "--e\\$\\(x\\)|--e$(x) V  T $(y)");
  EXPECT_EQ(toComplexOutput("zsh", items), "--e\\$\\(x\\)|T $(y)");
  EXPECT_EQ(toComplexOutput("powershell", items),
            R"J({"CompletionText":"'--e$(x)'","ListItemText":"--e$(x) V","Tooltip":"T $(y)"})J");
  // fish escapes what it inserts: the answer holds the text itself, and a
  // "|" is no separator there.
  EXPECT_EQ(QuoteForShell("fish", "--e$(touch x)"), "--e$(touch x)");
  EXPECT_EQ(toOutput("fish", {"a|b", "g$(x)/o"}), "a|b\ng$(x)/o");
  EXPECT_EQ(toComplexOutput("fish", items), "--e$(x)\tT $(y)");
}

TEST(Candidates, TextFromTheCatalogueCannotBreakTheAnswer) {
  // Backslashes, quotes, tabs, line breaks, escape sequences and invalid UTF-8.
  const std::string nasty = "a\\b \"q\"\tt\nn\x1b[31mred\x07 \xff|x";
  auto ps = parameters();
  ps["name"].Help.Description = {nasty, "second"};
  for (const std::string shell : {"powershell", "pwsh"}) {
    const std::string out = toComplexOutput(shell, GetParameterItems(ps, {}, false, true)) + "\n" +
                            toOutput(shell, {nasty});
    size_t begin = 0;
    int objects = 0;
    while (begin < out.size()) {
      const size_t end = out.find('\n', begin);
      const std::string line = out.substr(begin, end - begin);
      auto parsed = json::Parse(line);
      ASSERT_TRUE(parsed.ok()) << line;
      ++objects;
      begin = end == std::string::npos ? out.size() : end + 1;
    }
    EXPECT_EQ(objects, 4);
    auto name = json::Parse(toComplexOutput(shell, {GetParameterItems(ps, {}, false, true)[1]}));
    ASSERT_TRUE(name.ok());
    // What a JSON reader gives back holds no control character: they are
    // shown as text, and line breaks stay line breaks.
    EXPECT_EQ(name->FindIgnoreCase("Tooltip")->AsString(),
              "a\\b \"q\" t\nn\\u001b[31mred\\u0007 \xef\xbf\xbd|x\nsecond");
    EXPECT_EQ(out.find("\\u00"), out.find("\\\\u00") + 1) << out;
  }
  // fish: one candidate a line, the first tab the only one.
  {
    const std::string out = toComplexOutput("fish", GetParameterItems(ps, {}, false, true)) + "\n" +
                            toOutput("fish", {nasty});
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 3) << out;
    // One tab for each of the three parameters, none in the simple list.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\t'), 3) << out;
    EXPECT_EQ(out.find('\x1b'), std::string::npos);
    EXPECT_NE(out.find("t n\\u001b[31mred\\u0007"), std::string::npos) << out;
  }
  for (const std::string shell : {"bash", "zsh"}) {
    const std::string out = toComplexOutput(shell, GetParameterItems(ps, {}, false));
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2) << "one line a candidate: " << out;
    EXPECT_EQ(out.find('\x1b'), std::string::npos);
    EXPECT_EQ(out.find('\t'), std::string::npos);
    EXPECT_NE(out.find("n\\u001b[31mred\\u0007"), std::string::npos) << out;
  }
}

TEST(Candidates, NoShellGetsTerminalControlsFromTheCatalogue) {
  // Bidirectional controls, C1 controls (as characters and as single bytes),
  // ESC and BEL in every field of every list.
  const std::string nasty =
      "x\xe2\x80\xaey\xc2\x9b"
      "2J\x9b\x1b]0;t\x07\xe2\x81\xa6";
  auto ps = parameters();
  ps["name"].Keys = {"--n" + nasty};
  ps["name"].Help.ValueSymbol = nasty;
  ps["name"].Help.Description = {nasty, nasty};
  for (const std::string shell : {"bash", "zsh", "powershell", "pwsh", "fish"}) {
    const bool powershell = shell == "powershell" || shell == "pwsh";
    std::string out = toComplexOutput(shell, GetParameterItems(ps, {}, false, powershell)) + "\n" +
                      toOutput(shell, {nasty});
    if (powershell) {
      // What ConvertFrom-Json would give back.
      std::string decoded;
      size_t begin = 0;
      while (begin < out.size()) {
        const size_t end = std::min(out.find('\n', begin), out.size());
        auto parsed = json::Parse(out.substr(begin, end - begin));
        ASSERT_TRUE(parsed.ok()) << out;
        for (const char* field : {"CompletionText", "ListItemText", "Tooltip"}) {
          decoded += parsed->FindIgnoreCase(field)->AsString() + " ";
        }
        begin = end + 1;
      }
      out = decoded;
    }
    for (const std::string bad :
         {"\xe2\x80\xae", "\xe2\x81\xa6", "\xc2\x9b", "\x9b", "\x1b", "\x07"}) {
      EXPECT_EQ(out.find(bad), std::string::npos) << shell << ": " << out;
    }
    EXPECT_NE(out.find("x\\u202ey"), std::string::npos) << shell << ": " << out;
  }
}

}  // namespace
}  // namespace zorv::autocomplete
