#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "help_fixture.h"

namespace zorv::e2e::help {
namespace {

const char kTitle[] = "Ostrel ZORV command line interface (client v1.0.0)";
const char kUsage[] = "Usage: zorv [OPTIONS] ACTION GROUP/OBJECT PARAMS";
const char kLoginTip[] =
    "To log in to a global account of Ostrel ZORV, use 'zorv login'. For help on login, use 'zorv "
    "help login'.";
const char kTypeSymbolTip[] = "Use 'zorv help ACTION GROUP/OBJECT' for command-specific help.";
const char kFromCache[] = "Could not obtain help from CLI server. Displaying help from cache...\n";

TEST_F(HelpE2E, EveryWayOfAskingGivesTheSamePage) {
  const std::vector<std::vector<std::vector<std::string>>> classes = {
      {{"help"},
       {"--help"},
       {"help", "help"},
       {"--verbose", "help"},
       {"nothing", "--help"},
       {"help", "nothing", "at", "all"},
       {"--help", "ALL"}},
      {{"help", "all"},
       {"--help", "all"},
       {"--help=all"},
       {"--help-all"},
       {"--help-all", "list", "accounts/subaccount"}},
      {{"help", "list", "accounts/subaccount"},
       {"list", "accounts/subaccount", "--help"},
       {"--help", "list", "account/sa"},
       {"help", "list", "account/sa", "x", "y"}},
      {{"help", "login"}, {"login", "--help"}, {"help", "login", "whatever"}},
  };
  for (const auto& equivalent : classes) {
    const RunOutput first = zorv(equivalent.front());
    EXPECT_EQ(first.exitCode, 0) << equivalent.front()[0] << "\n" << first.err;
    EXPECT_EQ(first.err, "\n") << "help shows no status word";
    EXPECT_EQ(first.out.rfind(kTitle, 0), 0u) << first.out;
    for (const auto& args : equivalent) {
      const RunOutput r = zorv(args);
      EXPECT_EQ(r.exitCode, 0) << args[0];
      EXPECT_EQ(r.out, first.out) << args[0] << (args.size() > 1 ? " " + args[1] : "");
    }
  }
  // The general help names the actions and groups, the command list the
  // commands.
  EXPECT_NE(zorv({"help"}).out.find("GROUPS:"), std::string::npos);
  EXPECT_NE(zorv({"help", "all"}).out.find("Actions for \"accounts/subaccount\""),
            std::string::npos);
}

struct PageCase {
  std::vector<std::string> args;
  int exitCode;
  std::vector<std::string> parts;  // in this order
  std::vector<std::string> absent;
};

void checkPages(const std::vector<PageCase>& cases,
                const std::function<RunOutput(const std::vector<std::string>&)>& run) {
  for (const PageCase& c : cases) {
    const RunOutput r = run(c.args);
    std::string what;
    for (const auto& a : c.args) what += a + " ";
    EXPECT_EQ(r.exitCode, c.exitCode) << what << "\n" << r.out << r.err;
    // Piped, a failure's page is on the error stream; a terminal shows both.
    const std::string& page = c.exitCode == 0 || r.err.empty() ? r.out : r.err;
    SCOPED_TRACE(what);
    ExpectInOrder(page, c.parts);
    for (const std::string& text : c.absent) {
      EXPECT_EQ(page.find(text), std::string::npos) << what << ": " << text;
    }
  }
}

TEST_F(HelpE2E, PagesOfEveryKind) {
  const std::vector<PageCase> cases = {
      {{"help"},
       0,
       {kTitle,
        kUsage,
        "Each GROUP contains multiple OBJECTS",
        "ACTIONS:",
        "get, list, create, export, assign, delete, update, move, subscribe",
        "GROUPS:",
        "accounts   Global accounts, directories and subaccounts",
        "security",
        "Example help calls:",
        "zorv help list ",
        "Commands for ACTION \"list\"",
        "zorv help accounts ",
        "zorv help accounts/available-region ",
        "zorv help all",
        "General actions:",
        "help ",
        "Display help",
        "enable autocomplete",
        "list config",
        "Options:",
        "--config",
        "--version",
        "Documentation:",
        "Command Reference: https://",
        "Tip:",
        kLoginTip},
       {"inspect", "data-center"}},
      {{"help", "all"},
       0,
       {kTitle,
        "General actions:",
        "Actions for \"accounts/available-region\"",
        "Actions for \"accounts/directory\"",
        "Actions for \"accounts/global-account\"",
        "(Experimental) Export the account hierarchy",
        "Actions for \"accounts/subaccount\"",
        "  *move ",
        "  **subscribe ",
        "Actions for \"security/role-collection\"",
        "Actions for \"security/trust\"",
        "Options:",
        "Documentation:",
        "Tips:",
        kLoginTip,
        kTypeSymbolTip,
        "Update notice (see marked commands above):",
        "   *To get the latest version of this command, please update your client.",
        "  **This command is not available for your client. Please update your client.",
        "    Download link: https://"},
       {"inspect", "data-center"}},
      {{"help", "accounts"},
       0,
       {kUsage, "OBJECTS and their ACTIONS in GROUP \"accounts\":", "GROUP/OBJECT", "ACTIONS",
        "accounts/available-region   list, get", "accounts/subaccount",
        "list, get, create, update, delete, *move,", "**subscribe",
        "Example command:", "    zorv list accounts/available-region",
        "Example commands for further help:", "    zorv help accounts/available-region",
        "    zorv help list accounts/available-region",
        "Update notice (see marked commands above):", "Download link:"},
       {"data-center", "inspect"}},
      {{"help", "sec"},
       0,
       {"OBJECTS and their ACTIONS in GROUP \"security\":", "security/trust"},
       {"Update notice"}},
      {{"help", "account/sa"},
       0,
       {"Commands for GROUP/OBJECT \"accounts/subaccount\":", "Command", "Summary",
        "zorv list accounts/subaccount", "*zorv move accounts/subaccount",
        "**zorv subscribe accounts/subaccount",
        "Example command:", "    zorv list accounts/subaccount",
        "Example of command-specific help:", "    zorv help list accounts/subaccount",
        "Update notice"},
       {"inspect"}},
      {{"help", "config"},
       0,
       {kTitle, "Usage: zorv [OPTIONS] ACTION \"config\" PARAMS",
        "Commands for \"config\":", "zorv list config", "zorv set config", "zorv reset config",
        "Example command:", "    zorv list config", "    zorv help list config"},
       {"Update notice"}},
      {{"help", "list"},
       0,
       {"Available \"list\" commands:", "zorv list accounts/available-region",
        "zorv list accounts/subaccount", "zorv list config", "zorv list security/trust",
        "Example of command-specific help:", "    zorv help list accounts/available-region"},
       {"data-center"}},
      {{"help", "enable"},
       0,
       {"Available \"enable\" commands:", "zorv enable autocomplete",
        "    zorv help enable autocomplete"},
       {"Update notice"}},
      {{"help", "logout"}, 0, {"Usage: zorv [OPTIONS] logout", "Log out from Ostrel ZORV."}, {}},
      {{"help", "feedback", "x"}, 0, {"Usage: zorv [OPTIONS] feedback", "Give us feedback."}, {}},
      {{"help", "move"},
       0,
       {"Available \"move\" commands:", "*zorv move accounts/subaccount", "Update notice",
        "   *To get the latest version"},
       {"  **This command"}},
      {{"help", "list", "accounts/subaccount"},
       0,
       {kTitle, "Usage: zorv [OPTIONS] list accounts/subaccount [--global-account SUBDOMAIN]",
        "List subaccounts.", "Lists the subaccounts of the global account",
        "Parameters:", "--global-account,-ga SUBDOMAIN", "(Optional) The subdomain",
        "SUBDOMAIN can be omitted", "Examples:", "    zorv list accounts/subaccount",
        "See also:", "    zorv get accounts/subaccount"},
       {"Tip"}},
      {{"help", "get", "account/ga"},
       0,
       {"Get details about a global account.", "Parameters:", "Further documentation:", "Action",
        "Link", "Examples:", "See also:", "Tip:"},
       {}},
      {{"help", "get", "accounts/available-region"},
       0,
       {"Usage: zorv [OPTIONS] get accounts/available-region REGION [--global-account "
        "SUBDOMAIN]\n\n"
        "Shows the details of one region",
        "Parameters:", "REGION ", "Examples:", "See also:", "Tip:"},
       {"--show-internal", "internal fields"}},
      {{"help", "set", "config"},
       0,
       {"Usage: zorv [OPTIONS] set config", "Change configuration settings.", "Parameters:"},
       {}},
      {{"help", "export", "account/ga"},
       0,
       {"(Experimental) Export the account hierarchy of a global account as CSV.",
        "Warning: ", "Parameter:", "Example:"},
       {}},
      {{"help", "move", "accounts/subaccount"},
       0,
       {"Usage: zorv [OPTIONS] move accounts/subaccount", "Move a subaccount to another directory.",
        "\n\nUpdate notice:\n    ", "\n    Download link: https://"},
       {"Parameters:", "Example"}},
      {{"help", "subscribe", "accounts/subaccount"},
       0,
       {"Usage: This command is not available for your client.\n\nUpdate notice:\n    ",
        "    Download link: "},
       {"Parameters:"}},
      {{"help", "list", "accounts/data-center"},
       0,
       {"Usage: This command is not available for your client.\n\n'list accounts/data-center' was "
        "discontinued."},
       {"Download link", "Parameters:"}},
      {{"help", "inspect", "accounts/subaccount"},
       0,
       {"Usage: zorv [OPTIONS] inspect accounts/subaccount"},
       {}},
      {{"help", "subaccount"},
       2,
       {"No help available for OBJECT subaccount without preceding GROUP. Use 'zorv help "
        "accounts/subaccount'.\n\nFAILED"},
       {}},
      {{"help", "nosuch/trust"},
       2,
       {"No help available for \"nosuch/trust\". Use 'zorv help security/trust'."},
       {}},
  };
  checkPages(cases, [&](const std::vector<std::string>& args) { return zorv(args); });
  for (const int columns : {80, 200}) {
    SCOPED_TRACE("terminal of " + std::to_string(columns) + " columns");
    checkPages(cases,
               [&](const std::vector<std::string>& args) { return onTerminal(args, columns); });
  }
}

TEST_F(HelpE2E, ALoggedInUserGetsNoLoginTip) {
  login();
  const RunOutput general = zorv({"help"});
  EXPECT_EQ(general.exitCode, 0);
  EXPECT_EQ(general.out.find("To log in"), std::string::npos);
  EXPECT_EQ(general.out.find("Tip"), std::string::npos);
  const RunOutput list = zorv({"help", "all"});
  EXPECT_EQ(list.exitCode, 0);
  ExpectInOrder(list.out, {"Documentation:", "Tip:\n    ", kTypeSymbolTip});
  EXPECT_EQ(list.out.find("To log in"), std::string::npos);
}

TEST_F(HelpE2E, TheCacheStandsInForAnUnreachableServer) {
  const std::map<std::string, std::string> unreachable = {
      {"ZORV_DEFAULTSERVER", "http://127.0.0.1:9"}};
  // No cache yet: the server's error, the help failure and the support hint.
  RunOutput r = zorv({"help"}, unreachable);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "");
  ExpectInOrder(r.err, {"(Correlation ID: ",
                        ")\n\nCould not obtain help from CLI server.\n\nIf the "
                        "problem persists, contact support at component 'OST-ZORV-SUPPORT'.\n\n"
                        "ERROR\n"});

  // Help downloads the catalogue into the cache the commands use.
  setServerURL(sandbox_->URL());
  const RunOutput online = zorv({"help", "list", "accounts/subaccount"});
  ASSERT_EQ(online.exitCode, 0);
  ASSERT_FALSE(cacheFile().empty());
  setServerURL("http://127.0.0.1:9");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"help", "list", "accounts/subaccount"},
        {"help", "all"},
        {"help", "account"}}) {
    r = zorv(args, unreachable);
    EXPECT_EQ(r.exitCode, 0) << args[1];
    EXPECT_EQ(r.err, std::string(kFromCache) + "\n") << args[1];
    EXPECT_EQ(r.out.rfind(kTitle, 0), 0u);
  }
  EXPECT_EQ(zorv({"help", "list", "accounts/subaccount"}, unreachable).out, online.out);

  // A damaged cache file counts as none; the server repairs it.
  WriteFile(cacheFile(), "{\"groups\": {\"accounts\": [");
  r = zorv({"help"}, unreachable);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("Could not obtain help from CLI server."), std::string::npos);
  setServerURL(sandbox_->URL());
  r = zorv({"help", "list", "accounts/subaccount"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, online.out);
  setServerURL("http://127.0.0.1:9");

  // One definition of the wrong type: the other pages still come from the
  // cache; help on that command ends with the decoding error.
  std::string text = ReadFile(cacheFile());
  const size_t object = text.find("\"subaccount\":{\"actions\":{");
  ASSERT_NE(object, std::string::npos) << text.substr(0, 300);
  const std::string key = "\"list\":{\"Parameters\":";
  const size_t at = text.find(key, object);
  ASSERT_NE(at, std::string::npos);
  text.insert(at + key.size(), "7,\"x\":");
  WriteFile(cacheFile(), text);
  EXPECT_EQ(zorv({"help", "account/sa"}, unreachable).exitCode, 0);
  r = zorv({"help", "list", "accounts/subaccount"}, unreachable);
  EXPECT_EQ(r.exitCode, 1) << r.out;
  EXPECT_NE(r.err.find("metadata"), std::string::npos) << r.err;
  // With the server back the catalogue is downloaded again.
  setServerURL(sandbox_->URL());
  r = zorv({"help", "list", "accounts/subaccount"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, online.out);
}

TEST_F(HelpE2E, NoSupportHintForAnotherServer) {
  login();
  // The configured server is gone; the default server is another one.
  setServerURL("http://127.0.0.1:9");
  std::filesystem::remove_all(home_.CacheHome());
  const RunOutput r = zorv({"help"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("Could not obtain help from CLI server.\n\nERROR"), std::string::npos)
      << r.err;
  EXPECT_EQ(r.err.find("OST-ZORV-SUPPORT"), std::string::npos);
}

TEST_F(HelpE2E, BadWordsNeverReachTheTerminalRaw) {
  std::vector<std::string> hundreds = {"help"};
  for (int i = 0; i < 500; ++i) hundreds.push_back("word" + std::to_string(i));
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string part;
  } cases[] = {
      {{"help", "\xff\xfe", "\xc3"}, 0, "GROUPS:"},
      {{"help", "\x1b]0;owned\x07"}, 0, "GROUPS:"},
      {{"help", "\x1b[2J/subaccount"}, 2, "No help available for \"\\x1b[2J/subaccount\"."},
      {{"help", "\xff/sa"}, 2, "No help available for \"\\xff/sa\"."},
      {{"help", "list", "accounts/\x1b[31m"}, 0, "Available \"list\" commands:"},
      {{"help", std::string(100000, 'a')}, 0, "GROUPS:"},
      {{"help", std::string(100000, 'a') + "/sa"}, 2, "No help available for \"aaaa"},
      {hundreds, 0, "GROUPS:"},
      {{"help", "list", "accounts/subaccount", "\x1b[2J"}, 0, "List subaccounts."},
      // Not a command: the suggestions show what was typed, made visible.
      {{"\x1b[2Jlist", "accounts/subaccount"},
       2,
       "Your input 'zorv \\u001b[2Jlist accounts/subaccount' was not recognized as a command."},
      {{"list", "\x1b]0;owned\x07"}, 2, "Your input 'zorv list \\u001b]0;owned\\u0007'"},
  };
  for (const Case& c : cases) {
    const RunOutput r = zorv(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.args[1].substr(0, 20);
    EXPECT_NE((r.out + r.err).find(c.part), std::string::npos) << c.args[1].substr(0, 20);
    EXPECT_EQ((r.out + r.err).find('\x1b'), std::string::npos) << c.args[1].substr(0, 20);
  }
}

// A server whose help texts hold escape sequences, control characters and
// text that looks like markup or format directives.
TEST(HelpTextsE2E, EscapesInTheCatalogueAreShownNotExecuted) {
  Sandbox sandbox;
  ASSERT_TRUE(sandbox.Started()) << sandbox.Banner();
  const std::string catalogue =
      R"({"groups": {"ops\u001b[2J": {"summary": "Ops <b>bold</b> %s %d {x}",
    "objectTypes": {"job": {"actions": {"run": {"index": 0,
      "parameters": {"name": {"keys": ["--name"], "optionality": "mandatory", "index": 0,
        "help": {"valueSymbol": "N\u0007", "description": ["Line\u001b]0;title\u0007 one", "<i>two</i>"]}}},
      "responseMappings": [{"case": [], "response": [{"statusCodes": [200]}]}],
      "help": {"summary": "Run \u202eit\u202c %q", "examples": ["zorv run ops/job --name \u001b[31mred"],
               "tips": ["Tip with \r carriage return"], "seeAlso": ["\u009b2J"]}}}}}}}})";
  ASSERT_EQ(
      HttpRequest("POST", sandbox.URL() + "/__sandbox/config",
                  R"({"catalogue": )" + catalogue + "}", {{"Content-Type", "application/json"}})
          .status,
      200);
  TempHome home;
  const std::map<std::string, std::string> env = {{"ZORV_DEFAULTSERVER", sandbox.URL()},
                                                  {"NO_COLOR", "1"}};
  const std::string group = "ops\x1b[2J";
  for (const std::vector<std::string>& args : {std::vector<std::string>{"help"},
                                               {"help", "all"},
                                               {"help", group},
                                               {"help", "run"},
                                               {"help", group + "/job"},
                                               {"help", "run", group + "/job"},
                                               {"help", "job"}}) {
    const RunOutput r = RunZorv(home, args, env);
    EXPECT_LE(r.exitCode, 2) << args.size();
    const std::string shown = r.out + r.err;
    EXPECT_EQ(shown.find('\x1b'), std::string::npos) << shown;
    EXPECT_EQ(shown.find('\x07'), std::string::npos) << shown;
    EXPECT_EQ(shown.find("\xe2\x80\xae"), std::string::npos) << shown;
    EXPECT_NE(shown.find("ops\\u001b[2J"), std::string::npos) << shown;
  }
  const RunOutput command = RunZorv(home, {"help", "run", group + "/job"}, env);
  ExpectInOrder(command.out,
                {"Usage: zorv [OPTIONS] run ops\\u001b[2J/job --name N\\u0007",
                 "Run \\u202eit\\u202c %q.", "--name N\\u0007", "Line\\u001b]0;title\\u0007 one",
                 "<i>two</i>", "Example:", "zorv run ops/job --name \\u001b[31mred",
                 "See also:", "\\u009b2J", "Tip:", "Tip with \\u000d carriage return"});
  ExpectInOrder(RunZorv(home, {"help"}, env).out, {"ops\\u001b[2J", "Ops <b>bold</b> %s %d {x}"});
}

// The help of one command reads only its group from the cache; an action
// word that also names a group still gets that group's page, as with the
// whole catalogue.
TEST(HelpTextsE2E, AnActionWordThatNamesAGroupGetsTheGroupsPage) {
  Sandbox sandbox;
  ASSERT_TRUE(sandbox.Started()) << sandbox.Banner();
  const std::string action = R"({"index": 0,
      "responseMappings": [{"case": [], "response": [{"statusCodes": [200]}]}],
      "help": {"summary": "SUMMARY"}})";
  const auto actionWith = [&](const std::string& summary) {
    std::string text = action;
    text.replace(text.find("SUMMARY"), 7, summary);
    return text;
  };
  const std::string catalogue = R"({"groups": {
    "ops": {"summary": "Operations", "aliases": ["op"], "objectTypes": {"job": {"actions": {
      "run": )" + actionWith("Run a job") +
                                R"(, "kit": )" + actionWith("Kit of a job") + R"(}}}},
    "tools": {"summary": "Tools and kits", "aliases": ["kit"], "objectTypes": {"box": {"actions": {
      "get": )" + actionWith("Get a box") +
                                "}}}}}}";
  ASSERT_EQ(
      HttpRequest("POST", sandbox.URL() + "/__sandbox/config",
                  R"({"catalogue": )" + catalogue + "}", {{"Content-Type", "application/json"}})
          .status,
      200);
  TempHome home;
  const std::map<std::string, std::string> env = {{"ZORV_DEFAULTSERVER", sandbox.URL()},
                                                  {"NO_COLOR", "1"}};
  // The first call downloads the catalogue; the later ones read the cache.
  const RunOutput first = RunZorv(home, {"help", "run", "ops/job"}, env);
  ASSERT_EQ(first.exitCode, 0) << first.err;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(RunZorv(home, {"help", "run", "ops/job"}, env).out, first.out);
    EXPECT_EQ(RunZorv(home, {"help", "run", "op/job"}, env).out, first.out);
    ExpectInOrder(first.out, {"Usage: zorv [OPTIONS] run ops/job", "Run a job"});
    // "kit" is an action of ops/job and an alias of the group tools.
    const RunOutput kit = RunZorv(home, {"help", "kit", "ops/job"}, env);
    EXPECT_EQ(kit.exitCode, 0) << kit.err;
    EXPECT_EQ(kit.out, RunZorv(home, {"help", "tools"}, env).out);
    EXPECT_EQ(kit.out.find("Kit of a job"), std::string::npos) << kit.out;
    ExpectInOrder(kit.out, {"OBJECTS and their ACTIONS in GROUP \"tools\""});
    // A type of another group is found through its own group.
    ExpectInOrder(RunZorv(home, {"help", "get", "kit/box"}, env).out,
                  {"Usage: zorv [OPTIONS] get tools/box", "Get a box"});
  }
}

}  // namespace
}  // namespace zorv::e2e::help

namespace zorv::e2e::help {
namespace {

TEST_F(HelpE2E, UnrecognisedCommandsGetSuggestions) {
  RunOutput r = zorv({"list", "acounts/subaccount"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.out, "");
  ExpectInOrder(
      r.err, {"Your input 'zorv list acounts/subaccount' was not recognized as a "
              "command.\n\nDid you mean one of the following?",
              "zorv list accounts/available-region", "zorv list accounts/subaccount",
              "zorv list config", "\n\nMost similar commands:", "  zorv list accounts/subaccount ",
              "\n\nUse 'zorv help' for syntax "
              "instructions or check the command reference: https://",
              "\n\nFAILED\n"});
  EXPECT_EQ(r.err.find("inspect"), std::string::npos) << "hidden commands are never offered";

  r = zorv({"inspec", "accounts/subaccount"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.err.find("zorv inspect"), std::string::npos) << r.err;

  r = zorv({"lst"});
  EXPECT_EQ(r.exitCode, 2);
  ExpectInOrder(r.err, {"Your input 'zorv lst' was not recognized as a command. Try entering "
                        "something else, like 'zorv list'.\n\nUse 'zorv help'"});
  EXPECT_EQ(r.err.find("Most similar"), std::string::npos);

  // Without any catalogue: the short page, exit code 1.
  TempHome empty;
  r = RunZorv(empty, {"lst"}, {{"ZORV_DEFAULTSERVER", "http://127.0.0.1:9"}, {"NO_COLOR", "1"}});
  EXPECT_EQ(r.exitCode, 1);
  ExpectInOrder(
      r.err, {"Invalid command: lst \n\nUse 'zorv help' for syntax instructions", "\n\nERROR\n"});
}

}  // namespace
}  // namespace zorv::e2e::help
