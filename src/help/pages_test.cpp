#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "command/execution/execution.h"
#include "help/command_help.h"
#include "help/command_list_info.h"
#include "help/dispatch.h"
#include "help/general_help.h"
#include "help/overview_pages.h"
#include "support/client/client.h"
#include "terminal/testing/terminal_fixture.h"
#include "terminal/theme/style/terminal.h"
#include "terminal/theme/theme.h"

namespace zorv::help {
namespace {

class HelpPages : public testsupport::FixedTerminalTest {
 protected:
  void SetUp() override {
    FixedTerminalTest::SetUp();
    theme::SetTheme("none");
  }
};

command::Command cmd(int index, std::string summary, std::string mode = "", bool hidden = false,
                     bool experimental = false) {
  command::Definition d;
  d.Index = index;
  d.Help.Summary = std::move(summary);
  d.Help.Hidden = hidden;
  d.Help.Experimental = experimental;
  d.Compatibility.Kind = command::DecodeCompatibilityMode(mode);
  d.Compatibility.Mode = std::move(mode);
  d.Compatibility.Message = "Update me";
  return d;
}

// Groups b (alias bee) and a; object type "thing" in both; marked, hidden
// and discontinued commands.
command::Metadata catalogue() {
  command::Metadata m;
  command::Group& b = m.Groups["b"];
  b.Aliases = {"bee"};
  b.Summary = "The b group";
  b.ObjectTypes["thing"].Aliases = {"th"};
  b.ObjectTypes["thing"].Commands = {
      {"list", cmd(0, "List things")},
      {"get", cmd(1, "Get a thing")},
      {"create", cmd(2, "Create a thing", "compatible")},
      {"inspect", cmd(3, "Inspect", "", true)},
      {"purge", cmd(4, "Purge", "discontinued")},
  };
  b.ObjectTypes["ghost"].Commands = {{"list", cmd(0, "Hidden", "", true)}};
  command::Group& a = m.Groups["a"];
  a.Summary = "The a group";
  a.ObjectTypes["thing"].Commands = {{"move", cmd(5, "Move a thing", "not-supported")},
                                     {"list", cmd(0, "List a things", "", false, true)}};
  m.Groups["hidden"].ObjectTypes["x"].Commands = {{"list", cmd(0, "No", "", true)}};
  return m;
}

// The lines of a page that are not table rules, with the padding between
// cells collapsed to " | " and trailing blanks removed, so that the tests
// read the content in order.
std::vector<std::string> content(const std::string& page) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= page.size()) {
    size_t end = page.find('\n', start);
    if (end == std::string::npos) end = page.size();
    std::string line = page.substr(start, end - start);
    start = end + 1;
    if (line.find("-----") != std::string::npos) continue;
    std::string collapsed;
    for (size_t i = 0; i < line.size(); ++i) {
      if (line[i] == ' ' && i + 1 < line.size() && line[i + 1] == ' ' && !collapsed.empty() &&
          collapsed.back() != ' ' && collapsed.find_first_not_of(' ') != std::string::npos &&
          line.find_first_not_of(' ') < i) {
        collapsed += " | ";
        while (i + 1 < line.size() && line[i + 1] == ' ') ++i;
        continue;
      }
      collapsed += line[i];
    }
    while (!collapsed.empty() && (collapsed.back() == ' ' || collapsed.back() == '|'))
      collapsed.pop_back();
    out.push_back(collapsed);
  }
  return out;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

TEST(ActionLines, EachActionOnceByItsLowestIndexWrappedAfterSeventyCharacters) {
  struct Case {
    std::vector<actionInfo> actions;
    std::vector<std::string> lines;
  } cases[] = {
      {{}, {}},
      {{{"get", 1}, {"list", 0}, {"get", 3}, {"delete", 1}}, {"list, get, delete"}},
      // The name that makes the line pass 69 characters closes it.
      {{{"aaaaaaaaaa", 0},
        {"bbbbbbbbbb", 1},
        {"cccccccccc", 2},
        {"dddddddddd", 3},
        {"eeeeeeeeee", 4},
        {"ffffffffff", 5},
        {"gg", 6}},
       {"aaaaaaaaaa, bbbbbbbbbb, cccccccccc, dddddddddd, eeeeeeeeee, ffffffffff,", "gg"}},
      {{{"aaaaaaaaaa", 0},
        {"bbbbbbbbbb", 1},
        {"cccccccccc", 2},
        {"dddddddddd", 3},
        {"eeeeeeeeee", 4},
        {"ffffff", 5},
        {"g", 6}},
       {"aaaaaaaaaa, bbbbbbbbbb, cccccccccc, dddddddddd, eeeeeeeeee, ffffff, g"}},
      {{{std::string(80, 'x'), 0}, {"y", 1}}, {std::string(80, 'x') + ",", "y"}},
  };
  for (const Case& c : cases) EXPECT_EQ(BuildActionLines(c.actions), c.lines);
}

TEST_F(HelpPages, CommandListInfoLeavesOutHiddenAndDiscontinuedCommands) {
  const commandListInfo info = buildCommandListInfo(catalogue());
  std::vector<std::string> listed;
  for (const groupInfo& g : info.GroupInfos) {
    std::string entry = g.Name + "/" + g.ObjectType + ":";
    for (const commandInfo& c : g.Commands) entry += " " + c.Action;
    listed.push_back(entry);
  }
  EXPECT_EQ(listed, (std::vector<std::string>{"a/thing: list move", "b/thing: list get create"}));
  EXPECT_TRUE(info.HasCompatibleCommands);
  EXPECT_TRUE(info.HasNotSupportedCommands);
  EXPECT_EQ(info.ActionLines, std::vector<std::string>{"list, get, create, move"});
  std::vector<std::string> client;
  for (const clientCommandInfo& c : info.ClientCommands) client.push_back(c.Name);
  EXPECT_EQ(client,
            (std::vector<std::string>{"help", "feedback", "login", "logout", "target", "version",
                                      "enable autocomplete", "disable autocomplete", "list config",
                                      "set config", "reset config"}));
  EXPECT_EQ(info.Options.begin()->first, "--config");

  command::Metadata onlyHidden;
  onlyHidden.Groups["g"].ObjectTypes["o"].Commands = {{"get", cmd(0, "", "", true)}};
  const commandListInfo none = buildCommandListInfo(onlyHidden);
  EXPECT_TRUE(none.GroupInfos.empty());
  EXPECT_FALSE(none.HasCompatibleCommands || none.HasNotSupportedCommands);
}

TEST_F(HelpPages, WordsChooseThePage) {
  struct Case {
    std::vector<std::string> words;
    int exitCode;        // -1: no page, the caller shows the general help
    std::string marker;  // a line of the page
  } cases[] = {
      {{"bee"}, 0, "OBJECTS and their ACTIONS in GROUP \"b\":"},
      {{"b", "more", "words"}, 0, "OBJECTS and their ACTIONS in GROUP \"b\":"},
      {{"bee/th"}, 0, "Commands for GROUP/OBJECT \"b/thing\":"},
      {{"config"}, 0, "Commands for \"config\":"},
      {{"get", "bee/th", "third", "fourth"}, 0, "Usage: zorv [OPTIONS] get b/thing"},
      {{"login", "anything"}, 0, "Usage: zorv [OPTIONS] login"},
      {{"list", "config"}, 0, "Usage: zorv [OPTIONS] list config"},
      {{"list"}, 0, "Available \"list\" commands:"},
      {{"inspect"}, 0, "Available \"inspect\" commands:"},  // hidden actions count
      {{"feedback"}, 0, "Usage: zorv [OPTIONS] feedback"},
      {{"thing"},
       2,
       "No help available for OBJECT thing without preceding GROUP. Use 'zorv help a/thing' or "
       "'zorv help b/thing'."},
      {{"th"},
       2,
       "No help available for OBJECT th without preceding GROUP. Use 'zorv help b/thing'."},
      {{"nosuch/thing"},
       2,
       "No help available for \"nosuch/thing\". Use 'zorv help a/thing' or 'zorv help b/thing'."},
      {{"/th"}, 2, "No help available for \"/th\". Use 'zorv help b/thing'."},
      {{"nosuch/\x1b]0;x\a"}, -1, ""},
      {{"\x1b[2J/thing"}, 2, "No help available for \"\\x1b[2J/thing\"."},
      {{"nothing", "here"}, -1, ""},
      {{}, -1, ""},
      {{""}, -1, ""},
  };
  const command::Metadata metadata = catalogue();
  for (const Case& c : cases) {
    const std::string what = c.words.empty() ? "(none)" : c.words[0];
    const std::optional<result::RunResult> r = ShowParameterizedHelp(metadata, c.words);
    if (c.exitCode < 0) {
      EXPECT_FALSE(r.has_value()) << what;
      continue;
    }
    ASSERT_TRUE(r.has_value()) << what;
    EXPECT_EQ(usererr::ToInt(r->ExitCode()), c.exitCode) << what;
    const std::string page = c.exitCode == 0 ? r->OutputText() : r->ErrorText();
    EXPECT_NE(page.find(c.marker), std::string::npos) << what << "\n" << page;
  }

  // A group of the catalogue named like a client object type wins.
  command::Metadata withConfig = catalogue();
  withConfig.Groups["config"].ObjectTypes["x"].Commands = {{"get", cmd(0, "Get x")}};
  auto r = ShowParameterizedHelp(withConfig, {"config"});
  ASSERT_TRUE(r.has_value());
  EXPECT_NE(r->OutputText().find("in GROUP \"config\""), std::string::npos);
}

TEST_F(HelpPages, GroupObjectAndActionPagesMarkCommandsAndExplainTheMarkers) {
  const command::Metadata metadata = catalogue();
  const std::string title = client::ProductAndVersion();
  const std::string usage = "Usage: zorv [OPTIONS] ACTION GROUP/OBJECT PARAMS";
  const std::string download = "    Download link: https://tools.ostrel.example/zorv";
  struct Case {
    result::RunResult page;
    std::vector<std::string> lines;
  } cases[] = {
      {BuildGroupHelp("b", metadata),
       {title, "", usage, "",
        "OBJECTS and their ACTIONS in GROUP \"b\":", "  GROUP/OBJECT | ACTIONS",
        "  b/thing | list, get, *create", "", "Example command:", "    zorv list b/thing", "",
        "Example commands for further help:", "    zorv help b/thing", "    zorv help list b/thing",
        "", "Update notice (see marked commands above):",
        "   *To get the latest version of this command, please update your client.", download}},
      {BuildObjectHelp("a", "thing", metadata),
       {title, "", usage, "", "Commands for GROUP/OBJECT \"a/thing\":", "  Command | Summary",
        "  zorv list a/thing | List a things", "  **zorv move a/thing | Move a thing", "",
        "Example command:", "    zorv list a/thing", "", "Example of command-specific help:",
        "    zorv help list a/thing", "", "Update notice (see marked commands above):",
        "  **This command is not available for your client. Please update your client.", download}},
      {BuildActionHelp("list", metadata),
       {title, "", usage, "", "Available \"list\" commands:", "  Command | Summary",
        "  zorv list a/thing | List a things", "  zorv list b/thing | List things",
        "  zorv list config | List current configuration settings", "",
        "Example of command-specific help:", "    zorv help list a/thing", ""}},
      {BuildActionHelp("login", metadata),
       {title, "", usage, "", "Available \"login\" commands:", "  Command | Summary",
        "  zorv login | Log in to a global account of Ostrel ZORV", "",
        "Example of command-specific help:", "    zorv help login", ""}},
      {BuildClientObjectHelp("autocomplete"),
       {title, "", "Usage: zorv [OPTIONS] ACTION \"autocomplete\" PARAMS", "",
        "Commands for \"autocomplete\":", "  Command | Summary",
        "  zorv enable autocomplete | Enable command autocompletion",
        "  zorv disable autocomplete | Disable command autocompletion", "",
        "Example command:", "    zorv enable autocomplete", "",
        "Example of command-specific help:", "    zorv help enable autocomplete"}},
      // Only hidden commands: the page without example.
      {BuildObjectHelp("b", "ghost", metadata),
       {title, "", usage, "", "Commands for GROUP/OBJECT \"b/ghost\":", "  Command | Summary", ""}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.page.ExitCode(), usererr::ExitCode::Ok);
    EXPECT_TRUE(c.page.ExitCodeRenderingHidden());
    EXPECT_EQ(joined(content(c.page.OutputText())), joined(c.lines));
  }
}

TEST_F(HelpPages, GeneralHelpAndCommandList) {
  const command::Metadata metadata = catalogue();
  const std::string general = BuildGeneralHelp(metadata).OutputText();
  const std::vector<std::string> examples = {"Example help calls:",
                                             "  Action | Description",
                                             "  zorv help list | Commands for ACTION \"list\"",
                                             "  zorv help a | Objects in GROUP \"a\"",
                                             "  zorv help a/thing | Actions for OBJECT \"thing\"",
                                             "  zorv help list a/thing | Command-specific help",
                                             "  zorv help all | Overview of all commands"};
  const std::string page = joined(content(general));
  EXPECT_NE(page.find(joined(examples)), std::string::npos) << page;
  EXPECT_NE(page.find("ACTIONS:\n  Action\n  list, get, create, move\n\nGROUPS:\n  Action | "
                      "Description\n  a | The a group\n  b | The b group\n"),
            std::string::npos)
      << page;
  EXPECT_EQ(page.find("Tip:"), std::string::npos);
  const std::string withTip = BuildGeneralHelpWithLoginTip(metadata).OutputText();
  EXPECT_EQ(withTip.rfind("Tip:\n    To log in"), withTip.rfind("Tip:"));
  EXPECT_NE(withTip.find("Tip:\n    To log in to a global account"), std::string::npos);

  // Nothing visible: still a page, without examples.
  const std::string empty = BuildGeneralHelp(command::Metadata{}).OutputText();
  EXPECT_EQ(empty.find("Example help calls:"), std::string::npos);
  EXPECT_NE(empty.find("General actions:"), std::string::npos);

  const std::string list = joined(content(BuildCommandListHelpWithLoginTip(metadata).OutputText()));
  for (const std::string& part :
       {std::string("Actions for \"a/thing\"\n  Action | Description\n  list | (Experimental) List "
                    "a things\n  **move | Move a thing\n"),
        std::string("Actions for \"b/thing\"\n  Action | Description\n  list | List things\n  get "
                    "| Get a thing\n  *create | Create a thing\n\nOptions:"),
        std::string("Tips:\n    To log in to a global account of Ostrel ZORV, use 'zorv login'. "
                    "For help on login, use 'zorv help login'.\n    Use 'zorv help ACTION "
                    "GROUP/OBJECT' for command-specific help.\n\nUpdate notice (see marked "
                    "commands above):\n   *To get")}) {
    EXPECT_NE(list.find(part), std::string::npos) << part << "\n---\n" << list;
  }
  EXPECT_EQ(list.find("ghost"), std::string::npos);
  EXPECT_EQ(list.find("purge"), std::string::npos);
  EXPECT_EQ(list.find("inspect"), std::string::npos);
  EXPECT_EQ(list.find("hidden/"), std::string::npos);
}

command::Parameter parameter(std::vector<std::string> keys, std::string symbol, int index,
                             std::string optionality, std::vector<std::string> description) {
  command::Parameter p;
  p.Keys = std::move(keys);
  p.Help.ValueSymbol = std::move(symbol);
  p.Help.Description = std::move(description);
  p.Index = index;
  p.Optionality = std::move(optionality);
  return p;
}

command::Definition richDefinition() {
  command::Definition d;
  d.Help.Summary = "Create a thing";
  d.Help.Description = {"Creates a thing.", "It takes a moment."};
  d.Help.Warning = "Things cannot be deleted.";
  d.Help.FurtherDocumentation = {{"Things", "https://docs.example/things"}};
  d.Help.Examples = {"zorv create b/thing --name x", "zorv create b/thing --name y -sa ID"};
  d.Help.SeeAlso = {"zorv list b/thing"};
  d.Help.Tips = {"Think first."};
  d.Parameters["name"] = parameter({"--name", "-n"}, "NAME", 0, "mandatory", {"The name."});
  d.Parameters["subaccount"] =
      parameter({"--subaccount", "-sa"}, "ID", 1, "optional", {"The subaccount."});
  d.Parameters["subaccount"].ContextValue = "{subaccount}";
  d.Parameters["secret"] = parameter({"--secret"}, "S", 2, "optional", {"Hidden."});
  d.Parameters["secret"].Help.Hidden = true;
  d.Parameters["file"] = parameter({"--", "-"}, "FILE", 3, "mandatory", {"The file."});
  d.Parameters["file"].Positional = true;
  d.Parameters["file"].DefaultValue = "a.txt";
  return d;
}

TEST_F(HelpPages, CommandHelpShowsEveryBlockInOrder) {
  const command::Execution exec =
      command::NewCommandExecution("create", "b/thing", false, richDefinition());
  const result::RunResult r = BuildCommandHelp(exec);
  EXPECT_EQ(r.ExitCode(), usererr::ExitCode::Ok);
  EXPECT_EQ(joined(content(r.OutputText())),
            joined({client::ProductAndVersion(),
                    "",
                    "Usage: zorv [OPTIONS] create b/thing --name NAME [--subaccount ID] [FILE]",
                    "",
                    "Create a thing.",
                    "",
                    "Creates a thing.",
                    "It takes a moment.",
                    "",
                    "Warning: Things cannot be deleted.",
                    "",
                    "Parameters:",
                    "  Parameter | Description",
                    "  --name,-n NAME | The name.",
                    "  --subaccount,-sa ID | (Optional) The subaccount. ID can be omitted if",
                    "                        specified by 'zorv target'.",
                    "  FILE | (Optional) The file.",
                    "",
                    "Further documentation:",
                    "  Action | Link",
                    "  Things | https://docs.example/things",
                    "",
                    "Examples:",
                    "    zorv create b/thing --name x",
                    "    zorv create b/thing --name y -sa ID",
                    "",
                    "See also:",
                    "    zorv list b/thing",
                    "",
                    "Tip:",
                    "    Think first."}));
  // The target command itself gets no hint on 'zorv target'.
  const command::Execution target =
      command::NewCommandExecution("target", "", true, richDefinition());
  EXPECT_EQ(BuildCommandHelp(target).OutputText().find("omitted"), std::string::npos);
}

TEST_F(HelpPages, CommandHelpVariants) {
  struct Case {
    std::string what;
    void (*change)(command::Definition&);
    std::vector<std::string> afterUsage;  // the page from the usage line on
  } cases[] = {
      {"compatible",
       [](command::Definition& d) {
         d.Compatibility = {"compatible", command::CompatibilityKind::Compatible,
                            "Update to get the new version."};
       },
       {"Usage: zorv [OPTIONS] create b/thing --name NAME [--subaccount ID] [FILE]", "",
        "Create a thing.", "", "Update notice:", "    Update to get the new version.",
        "    Download link: https://tools.ostrel.example/zorv"}},
      {"not supported",
       [](command::Definition& d) {
         d.Compatibility = {"not-supported", command::CompatibilityKind::NotSupported,
                            "Needs a newer client."};
       },
       {"Usage: This command is not available for your client.", "", "Update notice:",
        "    Needs a newer client.", "    Download link: https://tools.ostrel.example/zorv"}},
      {"discontinued",
       [](command::Definition& d) {
         d.Compatibility = {"discontinued", command::CompatibilityKind::Discontinued,
                            "Use the other one."};
       },
       {"Usage: This command is not available for your client.", "", "Use the other one."}},
      {"experimental, one example, one of two parameters hidden",
       [](command::Definition& d) {
         d = command::Definition{};
         d.Help.Summary = "Try it";
         d.Help.Experimental = true;
         d.Help.Examples = {"zorv try b/thing"};
         d.Parameters["a"] = parameter({"--a"}, "", 0, "mandatory", {"A."});
         d.Parameters["b"] = parameter({"--b"}, "B", 1, "optional", {"B."});
         d.Parameters["b"].Help.Hidden = true;
       },
       {"Usage: zorv [OPTIONS] create b/thing --a", "", "(Experimental) Try it.", "", "Parameters:",
        "  Parameter | Description", "  --a | A.", "", "Example:", "    zorv try b/thing"}},
      {"no summary, one hidden parameter",
       [](command::Definition& d) {
         d = command::Definition{};
         d.Help.Description = {"Only a description."};
         d.Parameters["a"] = parameter({"--a"}, "A", 0, "mandatory", {"A."});
         d.Parameters["a"].Help.Hidden = true;
       },
       {"Usage: zorv [OPTIONS] create b/thing", "", "Only a description."}},
      {"nothing at all",
       [](command::Definition& d) { d = command::Definition{}; },
       {"Usage: zorv [OPTIONS] create b/thing"}},
      {"outside texts with escapes and markup",
       [](command::Definition& d) {
         d = command::Definition{};
         d.Help.Summary = "Sum\x1b[2Jmary <b>%s</b>";
         d.Help.Examples = {"zorv x \x1b]8;;http://evil\x07link", "\x85 C1 byte"};
       },
       {"Usage: zorv [OPTIONS] create b/thing", "", "Sum\\u001b[2Jmary <b>%s</b>.", "",
        "Examples:", "    zorv x \\u001b]8;;http://evil\\u0007link", "    \\x85 C1 byte"}},
  };
  for (const Case& c : cases) {
    command::Definition d = richDefinition();
    c.change(d);
    const command::Execution exec = command::NewCommandExecution("create", "b/thing", false, d);
    std::vector<std::string> want = {client::ProductAndVersion(), ""};
    want.insert(want.end(), c.afterUsage.begin(), c.afterUsage.end());
    EXPECT_EQ(joined(content(BuildCommandHelp(exec).OutputText())), joined(want)) << c.what;
  }
}

}  // namespace
}  // namespace zorv::help
