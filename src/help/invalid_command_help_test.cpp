#include "help/invalid_command_help.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "command/cache/cache.h"
#include "command/encode.h"
#include "help/links.h"
#include "run/fixture_for_test.h"
#include "storage/configuration/configuration.h"
#include "storage/configuration/mutable_configuration.h"
#include "terminal/testing/terminal_fixture.h"
#include "terminal/theme/style/terminal.h"
#include "terminal/theme/theme.h"

namespace zorv::help {
namespace {

class InvalidCommandHelp : public testsupport::FixedTerminalTest {};

command::Command cmd(std::string summary, bool hidden = false) {
  command::Definition d;
  d.Help.Summary = std::move(summary);
  d.Help.Hidden = hidden;
  return d;
}

// A small catalogue: accounts, security and services.
command::Metadata catalogue() {
  command::Metadata m;
  command::Group& accounts = m.Groups["accounts"];
  accounts.ObjectTypes["subaccount"].Commands = {
      {"list", cmd("Get all subaccounts")},
      {"get", cmd("Get details about a subaccount")},
      {"delete", cmd("Remove a subaccount", true)},
  };
  accounts.ObjectTypes["directory"].Commands = {{"list", cmd("Get all directories")}};
  accounts.ObjectTypes["global-account"].Commands = {
      {"get", cmd("Get details about the global account")}};
  command::Group& security = m.Groups["security"];
  security.ObjectTypes["user"].Commands = {{"list", cmd("Get all users")}};
  security.ObjectTypes["role-collection"].Commands = {{"list", cmd("Get all role collections")}};
  security.ObjectTypes["Token"].Commands = {{"revoke", cmd("Invalidate an access key")}};
  command::Group& services = m.Groups["services"];
  services.ObjectTypes["plan"].Commands = {{"list", cmd("Get all service plans")}};
  services.ObjectTypes["instance"].Commands = {{"list", cmd("Get all service instances")}};
  return m;
}

// The client commands: one group with the empty name.
CommandGroups clientGroups() {
  CommandGroups groups;
  command::Group& client = groups[""];
  client.ObjectTypes[""].Commands = {{"login", cmd("Log in to a global account")},
                                     {"version", cmd("Show the version")}};
  client.ObjectTypes["config"].Commands = {{"list", cmd("Show all configuration settings")}};
  return groups;
}

std::string hint() {
  return "Use 'zorv help' for syntax instructions or check the command reference: " +
         std::string(kCommandReferenceLink);
}

// The table of command calls and summaries as the current theme draws it.
std::string table(const std::vector<std::pair<std::string, std::string>>& rows) {
  std::vector<std::vector<std::string>> cells;
  for (const auto& [call, summary] : rows) cells.push_back({call, summary});
  return theme::RenderTable({"Command", "Summary"}, cells);
}

TEST_F(InvalidCommandHelp, SubstringMatchesAndMostSimilarCommandsUnstyled) {
  theme::SetTheme("none");
  const result::RunResult r =
      BuildInvalidCommandHelp("revoke", "scurity/tokn", catalogue(), clientGroups());
  EXPECT_EQ(r.ExitCode(), usererr::ExitCode::Failed);
  EXPECT_FALSE(r.ExitCodeRenderingHidden());
  EXPECT_EQ(r.OutputText(), "");
  const std::string rule =
      " ----------------------------+------------------------------------------------- ";
  EXPECT_EQ(
      r.ErrorText(),
      "Your input 'zorv revoke scurity/tokn' was not recognized as a command.\n"
      "\n"
      "Did you mean one of the following?\n" +
          rule +
          "\n"
          "  Command                      Summary                                          \n" +
          rule +
          "\n"
          "  zorv revoke security/Token   Invalidate an access key                         \n" +
          rule +
          "\n"
          "\n"
          "Most similar commands:\n" +
          rule +
          "\n"
          "  Command                      Summary                                          \n" +
          rule +
          "\n"
          "  zorv revoke security/Token   Invalidate an access key                         \n" +
          rule + "\n\n" + hint());
}

TEST_F(InvalidCommandHelp, ThePartsOfThePageCarryTheirStyles) {
  theme::SetTestTheme();
  const result::RunResult nothing =
      BuildInvalidCommandHelp("frobnicate", "", catalogue(), clientGroups());
  EXPECT_EQ(nothing.ExitCode(), usererr::ExitCode::Failed);
  EXPECT_EQ(nothing.ErrorText(),
            "<Error>Your input 'zorv frobnicate' was not recognized as a command. Try entering "
            "something else, like 'zorv list'.</Error>\n"
            "<Text></Text>\n"
            "<Text>Use '<Code>zorv help</Code>' for syntax instructions or check the command "
            "reference: <Link>" +
                std::string(kCommandReferenceLink) + "</Link></Text>");

  const result::RunResult found =
      BuildInvalidCommandHelp("version", "xyz", catalogue(), clientGroups());
  EXPECT_EQ(found.ErrorText().rfind(
                "<Error>Your input 'zorv version xyz' was not recognized as a command.</Error>\n"
                "<Text></Text>\n"
                "<Text>Did you mean one of the following?</Text>\n"
                "<Text>",
                0),
            0u)
      << found.ErrorText();
}

struct PageCase {
  std::string what;
  std::string action;
  std::string qualifiedType;
  std::vector<std::pair<std::string, std::string>> matches;  // empty: nothing matched
  std::vector<std::pair<std::string, std::string>> similar;  // empty: no such section
};

TEST_F(InvalidCommandHelp, OffersMatchingAndSimilarCommands) {
  theme::SetTheme("none");
  const std::pair<std::string, std::string> subaccounts{"zorv list accounts/subaccount",
                                                        "Get all subaccounts"};
  const std::pair<std::string, std::string> directories{"zorv list accounts/directory",
                                                        "Get all directories"};
  const std::pair<std::string, std::string> users{"zorv list security/user", "Get all users"};
  const std::pair<std::string, std::string> roles{"zorv list security/role-collection",
                                                  "Get all role collections"};
  const std::pair<std::string, std::string> plans{"zorv list services/plan",
                                                  "Get all service plans"};
  const std::pair<std::string, std::string> instances{"zorv list services/instance",
                                                      "Get all service instances"};
  const std::pair<std::string, std::string> config{"zorv list config",
                                                   "Show all configuration settings"};
  const std::pair<std::string, std::string> getSubaccount{"zorv get accounts/subaccount",
                                                          "Get details about a subaccount"};
  const std::pair<std::string, std::string> getGlobal{"zorv get accounts/global-account",
                                                      "Get details about the global account"};
  const std::pair<std::string, std::string> revoke{"zorv revoke security/Token",
                                                   "Invalidate an access key"};
  const std::pair<std::string, std::string> login{"zorv login", "Log in to a global account"};
  const std::vector<PageCase> cases = {
      {"an existing action with a misspelled type: every list command matches; the five "
       "closest types of list, closest first",
       "list",
       "acounts/subaccount",
       {directories, subaccounts, config, roles, users, instances, plans},
       {subaccounts, directories, roles, users, config}},
      {"nothing contains what was typed; a single type word is compared with both parts",
       "lst",
       "servics",
       {},
       {instances, plans, roles, users, subaccounts}},
      {"an action exactly half similar still counts",
       "lsit",
       "security/usr",
       {},
       {users, roles, instances, directories, subaccounts}},
      {"the action in capitals is lowered",
       "LIST",
       "xy",
       {directories, subaccounts, config, roles, users, instances, plans},
       {}},
      {"the summary matches, lowered; hidden commands are left out; no type of the most "
       "similar action is similar",
       "remove",
       "subaccount",
       {getSubaccount, subaccounts},
       {}},
      {"the qualified type with its slash matches; the action is too short for similar "
       "commands",
       "gt",
       "accounts/g",
       {getGlobal},
       {}},
      {"no type word: no similar commands", "lst", "", {}, {}},
      {"no action similar enough",
       "xyzzy",
       "accounts/subaccount",
       {getSubaccount, subaccounts},
       {}},
      {"capitals in a name are not found by a lower-case input, similarity finds them",
       "rvoke",
       "token",
       {},
       {revoke}},
      {"the client command without object type has the empty qualified type, never suggested",
       "logn",
       "global",
       {getGlobal, login},
       {}},
  };
  for (const PageCase& c : cases) {
    const result::RunResult r =
        BuildInvalidCommandHelp(c.action, c.qualifiedType, catalogue(), clientGroups());
    const std::string typed =
        "zorv " + c.action + (c.qualifiedType.empty() ? "" : " " + c.qualifiedType);
    std::string want;
    if (c.matches.empty()) {
      want = "Your input '" + typed +
             "' was not recognized as a command. Try entering something else, like 'zorv list'.";
    } else {
      want = "Your input '" + typed +
             "' was not recognized as a command.\n\nDid you mean one of the following?\n" +
             table(c.matches);
    }
    if (!c.similar.empty()) want += "\n\nMost similar commands:\n" + table(c.similar);
    want += "\n\n" + hint();
    EXPECT_EQ(r.ErrorText(), want) << c.what;
    EXPECT_EQ(r.ExitCode(), usererr::ExitCode::Failed) << c.what;
  }
}

TEST_F(InvalidCommandHelp, WithoutACatalogueAShortPage) {
  theme::SetTheme("none");
  const result::RunResult r = BuildInvalidCommandHelp(
      "lst", "accounts/subaccount", usererr::NewErrorS("no connection"), clientGroups());
  EXPECT_EQ(r.ExitCode(), usererr::ExitCode::Error);
  EXPECT_EQ(r.OutputText(), "");
  EXPECT_EQ(r.ErrorText(), "Invalid command: lst accounts/subaccount\n\n" + hint());
}

// The catalogue as this run gets it: the configured server and the
// commands cache file, in memory.
class InvalidCommandHelpCatalogueSource : public InvalidCommandHelp {
 protected:
  static constexpr const char* kServer = "https://cli.test.example";

  void SetUp() override {
    InvalidCommandHelp::SetUp();
    config_->file.SERVERURL = kServer;
  }

  // The cache over the catalogue in `cached`, with a server that cannot be
  // reached.
  command::cache::Backend backend() {
    command::cache::Backend b;
    b.fetch = [this](const std::string& url, const std::string&) {
      fetchedFrom.push_back(url);
      protocol::CommandMetadataResponse answer;
      answer.Error = usererr::NewErrorS("the server cannot be reached");
      return answer;
    };
    b.readCache = [this]() -> usererr::Result<command::PaddedText> {
      if (!cached) return usererr::Error::Technical("no such file");
      return command::PaddedText(*cached);
    };
    b.writeCache = [](std::string_view) {};
    b.cacheRoot = []() -> usererr::Result<std::string> {
      return usererr::Error::Technical("no cache folder");
    };
    b.maxCacheFileAgeHours = [] { return std::optional<std::string>(); };
    return b;
  }

  std::unique_ptr<configuration::mutableConfiguration> config_ =
      std::make_unique<configuration::mutableConfiguration>();
  run::testing::ContextForTest context_{backend()};
  const run::Context ctx_ = context_.over(*config_);
  std::optional<std::string> cached;
  std::vector<std::string> fetchedFrom;
};

TEST_F(InvalidCommandHelpCatalogueSource, TheCachedCatalogueIsUsedWithoutAskingTheServer) {
  theme::SetTheme("none");
  cached = *command::EncodeMetadata(catalogue());
  const result::RunResult r = BuildInvalidCommandHelp(ctx_, "delte", "accounts/subaccount", {});
  EXPECT_EQ(r.ExitCode(), usererr::ExitCode::Failed);
  EXPECT_EQ(r.ErrorText(),
            "Your input 'zorv delte accounts/subaccount' was not recognized as a command.\n\n"
            "Did you mean one of the following?\n" +
                table({{"zorv get accounts/subaccount", "Get details about a subaccount"},
                       {"zorv list accounts/subaccount", "Get all subaccounts"}}) +
                "\n\n" + hint());
  EXPECT_TRUE(fetchedFrom.empty());
}

TEST_F(InvalidCommandHelpCatalogueSource, WithoutCacheTheConfiguredServerIsAsked) {
  theme::SetTheme("none");
  const result::RunResult r = BuildInvalidCommandHelp(ctx_, "lst", "", clientGroups());
  EXPECT_EQ(fetchedFrom, std::vector<std::string>{kServer});
  EXPECT_EQ(r.ExitCode(), usererr::ExitCode::Error);
  EXPECT_EQ(r.ErrorText(), "Invalid command: lst \n\n" + hint());
}

}  // namespace
}  // namespace zorv::help
