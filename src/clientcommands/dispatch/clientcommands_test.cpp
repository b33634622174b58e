#include "clientcommands/dispatch/clientcommands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run/fixture_for_test.h"
#include "storage/configuration/configuration.h"
#include "storage/configuration/fixture_for_test.h"
#include "support/client/client.h"
#include "support/lexer/lexer.h"

namespace zorv::clientcommands {
namespace {

TEST(ClientCommandExecution, IsMadeForTheActionUnderItsObjectTypeOnly) {
  EXPECT_FALSE(GetClientCommandExecutionWithObjectType("list", "").has_value());
  EXPECT_FALSE(GetClientCommandExecution("list").has_value());
  EXPECT_FALSE(GetClientCommandExecution("nosuch").has_value());

  auto list = GetClientCommandExecutionWithObjectType("list", "config");
  ASSERT_TRUE(list.has_value());
  EXPECT_EQ(list->Action(), "list");
  EXPECT_EQ(list->QualifiedType(), "config");
  EXPECT_TRUE(list->IsClientCommand());
  EXPECT_EQ(list->Definition().Index, 7);

  auto login = GetClientCommandExecution("login");
  ASSERT_TRUE(login.has_value());
  EXPECT_EQ(login->QualifiedType(), "");
  EXPECT_TRUE(login->IsClientCommand());
  EXPECT_EQ(login->Definition().Index, 2);
}

TEST(RunClientCommand, AnswersVersionAndRefusesWhatHasNoCodeHere) {
  const command::ParameterValueAccessor none;
  configuration::mutableConfiguration config;
  run::testing::ContextForTest context;
  const run::Context ctx = context.over(config);
  const result::RunResult version = RunClientCommand(ctx, "version", "", none);
  EXPECT_EQ(version.ExitCode(), usererr::ExitCode::Ok);
  EXPECT_EQ(version.OutputText(), client::ProductAndVersion());
  EXPECT_EQ(version.OutputText().find('\n'), std::string::npos);

  for (const auto& [action, objectType] : std::vector<std::pair<std::string, std::string>>{
           {"enable", "config"}, {"remove", "config"}}) {
    const result::RunResult result = RunClientCommand(ctx, action, objectType, none);
    EXPECT_EQ(result.ExitCode(), usererr::ExitCode::Error) << action;
    EXPECT_EQ(result.OutputText(), "") << action;
    EXPECT_EQ(result.ErrorText(), "Not implemented") << action;
  }
}

TEST(PolicyOf, OnlyTheSessionCommandsLoadTheSessionAndOnlyTheShellCommandsRefuseConfig) {
  struct Case {
    std::string action;
    bool usesSession;
    bool needsLogin;
    bool refusesConfig;
  };
  for (const Case& c : std::vector<Case>{{"login", true, false, false},
                                         {"logout", true, false, false},
                                         {"target", true, true, false},
                                         {"enable", false, false, true},
                                         {"disable", false, false, true},
                                         {"set", false, false, false},
                                         {"list", false, false, false},
                                         {"reset", false, false, false},
                                         {"version", false, false, false},
                                         {"feedback", false, false, false},
                                         {"help", false, false, false},
                                         {"nosuch", false, false, false}}) {
    const Policy& policy = PolicyOf(c.action);
    EXPECT_EQ(policy.usesSession, c.usesSession) << c.action;
    EXPECT_EQ(policy.needsLogin, c.needsLogin) << c.action;
    EXPECT_EQ(policy.configOptionRefusal.has_value(), c.refusesConfig) << c.action;
  }
  EXPECT_EQ(PolicyOf("enable").configOptionRefusal->name,
            localize::CommandErrorEnableAutocompleteDoesNotSupportConfigOption.name);
  EXPECT_EQ(PolicyOf("disable").configOptionRefusal->name,
            localize::CommandErrorDisableAutocompleteDoesNotSupportConfigOption.name);
}

// The command lines that the definitions' constraints accept and refuse.
class ClientCommandConstraints : public configuration::testing::ConfigurationTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(loadAsThisBuild(), std::nullopt);
    readWriter().SetTargetHierarchy({{std::string(configuration::kNodeTypeGlobalAccount), "ga-sub",
                                      "ga-guid", "Global", std::nullopt}});
  }

  // The error text of preparing the command line; empty when it is accepted.
  std::string prepare(const std::string& action, const std::string& objectType,
                      std::vector<std::string> words) {
    auto execution = GetClientCommandExecutionWithObjectType(action, objectType);
    if (!execution) return "no such command";
    command::lexer::Lexer lexer(std::move(words));
    command::ExecutionServices services;
    services.configuration = &reader();
    services.ask = [](const input::Prompt&) -> usererr::Result<std::string> {
      return usererr::NewCanceledS("no prompt expected");
    };
    auto values = execution->ReadParameterValues(lexer, services);
    if (values) return "";
    EXPECT_EQ(values.error().ExitCode(), usererr::ExitCode::Error);
    return values.error().Message();
  }
};

TEST_F(ClientCommandConstraints, AcceptOnlyTheDocumentedCombinations) {
  const std::string loginEither =
      "Invalid command. Either run 'zorv login' with '--user' and '--password', or with '--sso' "
      "or '--sso manual', or with '--jwt' and '--idp'.";
  const std::string loginJwtAlone =
      "Invalid command. When using '--jwt', do not specify any of '--user', '--password', or "
      "'--sso'.";
  const std::string targetHead =
      "Invalid command. Either run 'zorv target' without parameters, or provide one of the "
      "following: '--subaccount', ";
  const std::string shells =
      "Autocomplete is available only for these shells: bash, fish, powershell, pwsh, zsh.";
  const std::string resetEither = "Invalid command. Provide either individual settings or '--all'.";
  struct Case {
    std::string action;
    std::string objectType;
    std::vector<std::string> words;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"login", "", {}, ""},
      {"login", "", {"--sso"}, ""},
      {"login", "", {"--sso", "manual"}, ""},
      {"login", "", {"--user", "u", "--password", "p"}, ""},
      {"login", "", {"--jwt", "token", "--idp", "origin"}, ""},
      {"login", "", {"--user", "u", "--sso"}, loginEither},
      {"login", "", {"--password", "p", "--sso", "manual"}, loginEither},
      {"login",
       "",
       {"--jwt", "token.txt"},
       "Invalid command. '--idp' is required when using '--jwt'."},
      {"login", "", {"--jwt", "token.txt", "--idp", "origin", "--user", "u"}, loginJwtAlone},
      {"target", "", {}, ""},
      {"target", "", {"-ga"}, ""},
      {"target", "", {"-sa", "sa-guid"}, ""},
      {"target",
       "",
       {"-ga", "-dir", "X"},
       targetHead + "'-dir', '-ga', '--hierarchy', or --set-favorites."},
      {"target",
       "",
       {"--hierarchy", "--set-favorites"},
       targetHead + "'--directory', '--global-account', '--hierarchy', or --set-favorites."},
      {"enable", "autocomplete", {"bash"}, ""},
      {"enable", "autocomplete", {"fish"}, ""},
      {"enable", "autocomplete", {"tcsh"}, shells},
      {"enable",
       "autocomplete",
       {},
       "To enable autocomplete, specify 'SHELL' (one of bash, fish, powershell, pwsh, zsh)."},
      {"disable", "autocomplete", {"zsh"}, ""},
      {"disable", "autocomplete", {"fish"}, ""},
      {"disable", "autocomplete", {"tcsh"}, shells},
      {"disable",
       "autocomplete",
       {},
       "To disable autocomplete, specify 'SHELL' (one of bash, fish, powershell, pwsh, zsh)."},
      {"list", "config", {}, ""},
      {"set", "config", {"--format", "json"}, ""},
      {"set", "config", {"--theme", "none", "--verbose", "yes"}, ""},
      {"set", "config", {}, "Invalid command. Provide at least one parameter."},
      {"reset", "config", {"--all"}, ""},
      {"reset", "config", {"--format"}, ""},
      {"reset", "config", {"--target.hierarchy", "--theme"}, ""},
      {"reset", "config", {"--all", "--format"}, resetEither},
      {"reset", "config", {"--format", "false"}, resetEither},
      {"reset", "config", {}, resetEither},
      {"logout", "", {}, ""},
      {"feedback", "", {}, ""},
      {"version", "", {}, ""},
  };
  for (const Case& c : cases) {
    std::string line = c.action + " " + c.objectType;
    for (const std::string& word : c.words) line += " " + word;
    EXPECT_EQ(prepare(c.action, c.objectType, c.words), c.error) << line;
  }
}

}  // namespace
}  // namespace zorv::clientcommands
