#include "help/command_usage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "help/links.h"
#include "terminal/testing/terminal_fixture.h"
#include "terminal/theme/style/terminal.h"
#include "terminal/theme/theme.h"

namespace zorv::help {
namespace {

class CommandUsage : public testsupport::FixedTerminalTest {};

command::Parameter named(std::vector<std::string> keys, std::string symbol, int index,
                         std::string optionality = "mandatory") {
  command::Parameter p;
  p.Keys = std::move(keys);
  p.Help.ValueSymbol = std::move(symbol);
  p.Index = index;
  p.Optionality = std::move(optionality);
  return p;
}

command::Parameter positional(std::string symbol, int index,
                              std::string optionality = "mandatory") {
  command::Parameter p = named({"--", "-"}, std::move(symbol), index, std::move(optionality));
  p.Positional = true;
  return p;
}

command::Parameter withDefault(command::Parameter p, std::string value) {
  p.DefaultValue = std::move(value);
  return p;
}

command::Parameter hidden(command::Parameter p) {
  p.Help.Hidden = true;
  return p;
}

command::Parameter flag(std::vector<std::string> keys, int index) {
  command::Parameter p = named(std::move(keys), "", index, "optional");
  p.Type = "boolean";
  p.KeyOnlyValue = "true";
  return p;
}

struct UsageCase {
  std::string what;
  std::string action;
  std::string qualifiedType;
  bool client;
  std::map<std::string, command::Parameter> parameters;
  std::string usage;
};

TEST_F(CommandUsage, UsageLineOfRunnableCommands) {
  theme::SetTheme("none");
  const std::vector<UsageCase> cases = {
      {"no parameters",
       "list",
       "accounts/subaccount",
       false,
       {},
       "Usage: zorv [OPTIONS] list accounts/subaccount"},
      {"parameters by Index, not by name; optional positional in brackets",
       "list",
       "accounts/subaccount",
       false,
       {{"subaccount", named({"--subaccount", "-sa"}, "ID", 0)},
        {"name", positional("NAME", 1, "optional")}},
       "Usage: zorv [OPTIONS] list accounts/subaccount --subaccount ID [NAME]"},
      {"required positional first, then a named one",
       "get",
       "accounts/directory",
       false,
       {{"a-region", named({"--region"}, "REGION", 1, "optional")}, {"z-id", positional("ID", 0)}},
       "Usage: zorv [OPTIONS] get accounts/directory ID [--region REGION]"},
      {"mandatory with a default value and constrained count as optional",
       "create",
       "security/role",
       false,
       {{"role", withDefault(named({"--role", "-r"}, "NAME", 0), "viewer")},
        {"template", named({"--template"}, "TEMPLATE", 1, "constrained")}},
       "Usage: zorv [OPTIONS] create security/role [--role NAME] [--template TEMPLATE]"},
      {"boolean flag and a key without value symbol",
       "delete",
       "accounts/subaccount",
       false,
       {{"name", named({"--name", "-n"}, "", 0)}, {"recursive", flag({"--recursive", "-rec"}, 1)}},
       "Usage: zorv [OPTIONS] delete accounts/subaccount --name [--recursive]"},
      {"hidden parameters are left out",
       "update",
       "accounts/subaccount",
       false,
       {{"id", named({"--id"}, "ID", 0)},
        {"internal", hidden(named({"--internal"}, "X", 1))},
        {"secret", hidden(positional("SECRET", 2, "optional"))}},
       "Usage: zorv [OPTIONS] update accounts/subaccount --id ID"},
      {"client command without object type",
       "login",
       "",
       true,
       {{"url", named({"--url"}, "URL", 0, "optional")},
        {"user", named({"--user", "-u"}, "USER", 1, "optional")}},
       "Usage: zorv [OPTIONS] login [--url URL] [--user USER]"},
      {"client command with object type",
       "set",
       "config",
       true,
       {{"value", positional("VALUE", 1)}, {"key", named({"--key"}, "KEY", 0)}},
       "Usage: zorv [OPTIONS] set config --key KEY VALUE"},
  };
  for (const UsageCase& c : cases) {
    command::Definition d;
    d.Parameters = c.parameters;
    const command::Execution e(c.action, c.qualifiedType, c.client, d);
    EXPECT_EQ(buildCommandUsage(e), c.usage) << c.what;
  }
}

TEST_F(CommandUsage, IrregularDefinitionsStillGiveAUsageLine) {
  theme::SetTheme("none");
  command::Parameter noKeys = named({}, "FILE", 2);
  command::Parameter noKeysNoSymbol = named({}, "", 3, "optional");
  command::Parameter defaultKeys = named({"--", "-"}, "VALUE", 4, "optional");
  command::Definition d;
  d.Parameters = {
      {"b-second", named({"--second"}, "S", 0)},  // the same Index: name order
      {"a-first", named({"--first"}, "F", 0)},
      {"file", noKeys},
      {"nothing", noKeysNoSymbol},
      {"value", defaultKeys},
      {"unnamed", positional("", 7, "optional")},
      {"far", named({"--far"}, "", 42)},
  };
  const command::Execution e("run", "jobs/job", false, d);
  EXPECT_EQ(buildCommandUsage(e),
            "Usage: zorv [OPTIONS] run jobs/job --first F --second S FILE [-- VALUE] --far");
}

TEST_F(CommandUsage, StylesOfTheParts) {
  theme::SetTestTheme();
  command::Definition d;
  d.Parameters = {{"subaccount", named({"--subaccount", "-sa"}, "ID", 0)},
                  {"name", positional("NAME", 1, "optional")}};
  const command::Execution e("list", "accounts/subaccount", false, d);
  EXPECT_EQ(buildCommandUsage(e),
            "<Text>Usage: <Text><Code>zorv</Code> [OPTIONS] list</Text></Text> "
            "accounts/subaccount --subaccount ID <Text>[NAME]</Text>");
}

TEST_F(CommandUsage, CommandsThisClientNoLongerRuns) {
  theme::SetTestTheme();
  const std::string notAvailable =
      "<Text>Usage: This command is not available for your client.</Text>";
  struct Case {
    std::string mode;
    std::string usage;
  };
  const std::vector<Case> cases = {
      {"discontinued", notAvailable + "\n<Text></Text>\n<Info>Use the new jobs API.</Info>"},
      {"not-supported", notAvailable +
                            "\n<Text></Text>\n<Text>Update notice:</Text>\n"
                            "<Text>    Use the new jobs API.</Text>\n"
                            "<Text>    Download link: " +
                            std::string(kDownloadClientLink) + "</Text>"},
      {"compatible",
       "<Text>Usage: <Text><Code>zorv</Code> [OPTIONS] run</Text></Text> jobs/job --id ID"},
  };
  for (const Case& c : cases) {
    command::Definition d;
    d.Compatibility = {c.mode, command::DecodeCompatibilityMode(c.mode), "Use the new jobs API."};
    d.Parameters = {{"id", named({"--id"}, "ID", 0)}};
    const command::Execution e("run", "jobs/job", false, d);
    EXPECT_EQ(buildCommandUsage(e), c.usage) << c.mode;
  }
}

}  // namespace
}  // namespace zorv::help
