#include "clientcommands/login/login_flow.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "clientcommands/login/fake_server_for_test.h"
#include "clientcommands/login/login_command.h"
#include "command/execution/accessor.h"
#include "interactive/scripted_console_for_test.h"
#include "platform/files.h"
#include "protocol/osspecifics/browser.h"
#include "run/fixture_for_test.h"
#include "storage/configuration/fixture_for_test.h"
#include "storage/configuration/session_storage.h"
#include "storage/configuration/settings/settings.h"
#include "support/logger/logger.h"

namespace zorv::login {
namespace {

using interactive::testing::ScriptedConsole;
using Params = std::map<std::string, std::string>;
using testing::FakeServer;

const std::string kServer = "https://cli.example.com";

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class LoginFlowTest : public configuration::testing::ConfigurationTest {
 protected:
  LoginFlowTest() { EXPECT_EQ(loadAsThisBuild(), std::nullopt); }

  result::RunResult login(const Params& params) {
    return RunLoginCommand(context_.over(readWriter()),
                           command::ParameterValueAccessor::FromValues(params));
  }
  // A login with everything given on the command line.
  result::RunResult loginWithParameters(const Params& extra = {}) {
    Params params{{"url", kServer}, {"user", testing::kUser}, {"password", testing::kPassword}};
    for (auto& [k, v] : extra) params[k] = v;
    return login(params);
  }
  // The configuration as the next run finds it.
  const configuration::Reader& reloaded() {
    EXPECT_EQ(loadAsThisBuild(), std::nullopt);
    return reader();
  }
  std::string storedSession() {
    return configuration::getSessionIDIfFound(storage(), reader().IsSecureSessionStorageEnabled())
        .value();
  }
  void setting(const configuration::settings::Setting& s, const std::string& value) {
    ASSERT_TRUE(loaded().ChangeSetting(s, value).ok());
    ASSERT_EQ(loaded().Save(), std::nullopt);
  }

  FakeServer server_;

  run::testing::ContextForTest context_{server_};
};

TEST_F(LoginFlowTest, PasswordLoginStoresServerUserSessionAndTarget) {
  ScriptedConsole console({});
  const result::RunResult r = loginWithParameters({{"subdomain", "ACME"}});
  ASSERT_EQ(r.ExitCode(), usererr::ExitCode::Ok) << r.ErrorText();
  EXPECT_EQ(r.OutputText(), "");
  const std::string v = client::VersionWithPrefix();
  EXPECT_EQ(server_.requests, (std::vector<std::string>{
                                  "HEAD ", "GET /commandMetadata/" + v, "GET /login/" + v,
                                  "POST /login/" + v, "POST /client/" + v + "/globalAccountList"}));
  const configuration::Reader& cfg = reloaded();
  EXPECT_EQ(cfg.ServerURL(), kServer);
  EXPECT_EQ(cfg.UserName(), testing::kUser);
  EXPECT_EQ(cfg.AuthenticationMail(), "anna@example.com");
  EXPECT_EQ(cfg.AuthenticationIssuer(), "accounts.example.com");
  EXPECT_EQ(cfg.SessionID(), testing::kSessionID);
  EXPECT_EQ(cfg.TargetHierarchy(), (std::vector<configuration::TargetHierarchyItem>{
                                       {"globalaccount", "acme", "g-1", "Acme", std::nullopt}}));
  EXPECT_EQ(cfg.TrustedURLs(), std::vector<std::string>{});
  EXPECT_FALSE(contains(configText(), testing::kSessionID));
  EXPECT_FALSE(contains(configText(), testing::kPassword));

  const std::string& shown = console.Shown();
  for (
      const std::string& part :
      {"Connecting to CLI server at " + kServer + "...\n\n",
       std::string("Authentication successful\n"),
       "\nCurrent target:\n Acme (global account, subdomain: acme)\n\nWe stored your configuration "
       "file at: " +
           platform::SystemPathForm(configPath()) + "\n\n",
       std::string("To set global accounts as favorites, use 'zorv target --set-favorites'."),
       std::string("use 'zorv target'."), std::string("use 'zorv feedback' to open our survey.")}) {
    EXPECT_TRUE(contains(shown, part)) << part << "\nin:\n" << shown;
  }
  EXPECT_FALSE(contains(shown, "Do you trust this server?"));
  EXPECT_FALSE(contains(shown, "Password"));
}

TEST_F(LoginFlowTest, PromptedPasswordGetsTwoMoreTries) {
  const std::string wrong = "wrong";
  struct Case {
    std::string label;
    Params params;
    std::vector<std::string> passwords;
    usererr::ExitCode exitCode;
    std::string error;
    int attempts;
  } cases[] = {
      {"third try right", {}, {wrong, wrong, testing::kPassword}, usererr::ExitCode::Ok, "", 3},
      {"three wrong",
       {},
       {wrong, wrong, wrong},
       usererr::ExitCode::Failed,
       "Login failed. Check your credentials.",
       3},
      {"empty answer after a wrong one",
       {},
       {wrong, ""},
       usererr::ExitCode::Canceled,
       "You did not provide a password.",
       1},
      {"password given is not asked again",
       {{"password", wrong}},
       {},
       usererr::ExitCode::Failed,
       "Login failed. Check your credentials.",
       1},
  };
  for (const Case& c : cases) {
    server_.requests.clear();
    ScriptedConsole console({testing::kUser}, c.passwords);
    Params params{{"url", kServer}, {"subdomain", "acme"}};
    for (auto& [k, val] : c.params) params[k] = val;
    const result::RunResult r = login(params);
    EXPECT_EQ(r.ExitCode(), c.exitCode) << c.label << ": " << r.ErrorText();
    if (!c.error.empty()) {
      EXPECT_TRUE(contains(r.ErrorText(), c.error)) << c.label;
    }
    EXPECT_EQ(server_.Count("POST /login/"), c.attempts) << c.label;
    const std::string hint = "Wrong password? Try again or press ENTER to cancel login.";
    size_t hints = 0;
    for (size_t at = console.Shown().find(hint); at != std::string::npos;
         at = console.Shown().find(hint, at + 1)) {
      ++hints;
    }
    EXPECT_EQ(hints, c.passwords.empty() ? 0u : c.passwords.size() - 1) << c.label;
    EXPECT_TRUE(contains(console.Shown(), "User")) << c.label;
    EXPECT_FALSE(contains(console.Shown(), "wrong")) << c.label;
  }
}

TEST_F(LoginFlowTest, PasswordQuestionWithoutConsoleIsNotSupported) {
  ScriptedConsole console({testing::kUser});
  const result::RunResult r = login({{"url", kServer}});
  EXPECT_EQ(r.ExitCode(), usererr::ExitCode::Error);
  EXPECT_TRUE(contains(r.ErrorText(), "Interactive password input is not supported"));
  EXPECT_EQ(server_.Count("POST"), 0);
}

TEST_F(LoginFlowTest, JwtLoginAsksNothingAndUsesTheIdentityProviderHost) {
  ScriptedConsole console({});
  const result::RunResult r = login({{"url", kServer},
                                     {"jwt", testing::kJwt},
                                     {"idp", "https://user@idp.example.com:8443/x"},
                                     {"subdomain", "acme"}});
  ASSERT_EQ(r.ExitCode(), usererr::ExitCode::Ok) << r.ErrorText();
  ASSERT_EQ(server_.loginBodies.size(), 1u);
  EXPECT_EQ(json::Write(server_.loginBodies[0], {}),
            R"({"customIdp":"idp.example.com","jwt":"header.payload.signature","password":"",)"
            R"("userName":""})");
  EXPECT_EQ(server_.Count("GET /login/" + client::VersionWithPrefix() + "/idp/idp.example.com"), 1);
  EXPECT_EQ(reloaded().CustomIdp(), "idp.example.com");
  EXPECT_FALSE(contains(console.Shown(), "User"));
}

TEST_F(LoginFlowTest, IdentityProviderValuesAreReducedToTheirHost) {
  struct Case {
    std::string value;
    std::string stored;
  } cases[] = {
      {"my-origin-key", "my-origin-key"},
      {"https://user@idp.example.com:8443/path", "idp.example.com"},
      {"idp.example.com/path", "idp.example.com"},
      {"idp.example.com:443", "idp.example.com"},
      {"user@idp.example.com", "idp.example.com"},
  };
  for (const Case& c : cases) EXPECT_EQ(normalizedCustomIdp(c.value), c.stored) << c.value;
}

TEST_F(LoginFlowTest, TrustQuestionForAServerChosenInteractively) {
  struct Case {
    std::string answer;
    usererr::ExitCode exitCode;
    bool trusted;
  } cases[] = {{"yes", usererr::ExitCode::Failed, true},
               {"", usererr::ExitCode::Canceled, false},
               {"maybe", usererr::ExitCode::Failed, false}};
  for (const Case& c : cases) {
    loaded().file.TRUSTEDURLS.reset();
    loaded().SetServerURL(configuration::DefaultServerURL());
    ASSERT_EQ(loaded().Save(), std::nullopt);
    ScriptedConsole console({"new.example.com", c.answer});
    const result::RunResult r = login({{"user", testing::kUser}, {"password", "wrong"}});
    EXPECT_EQ(r.ExitCode(), c.exitCode) << c.answer << ": " << r.ErrorText();
    EXPECT_TRUE(contains(console.Shown(),
                         "You're about to send your credentials to this server for the first "
                         "time.\nDo you trust this server? [no]> "))
        << console.Shown();
    const configuration::Reader& cfg = reloaded();
    EXPECT_EQ(cfg.IsURLTrusted("https://new.example.com"), c.trusted) << c.answer;
    // The server belongs to the login: it changes only with a login that
    // succeeds, while a trusted URL is kept at once.
    EXPECT_EQ(cfg.ServerURL(), "https://cli.zorv.example") << c.answer;
  }
}

TEST_F(LoginFlowTest, NoTrustQuestionForGivenDefaultOrTrustedServers) {
  loaded().AddTrustedURL("https://trusted.example.com");
  ASSERT_EQ(loaded().Save(), std::nullopt);
  for (const std::string& typed :
       {std::string("trusted.example.com"), std::string("1"), std::string("")}) {
    ScriptedConsole console({typed});
    const result::RunResult r =
        login({{"user", testing::kUser}, {"password", testing::kPassword}, {"subdomain", "acme"}});
    EXPECT_EQ(r.ExitCode(), usererr::ExitCode::Ok) << typed << ": " << r.ErrorText();
    EXPECT_FALSE(contains(console.Shown(), "Do you trust")) << typed;
    EXPECT_TRUE(contains(console.Shown(), "[1] https://cli.zorv.example")) << typed;
  }
  ScriptedConsole console({});
  EXPECT_EQ(loginWithParameters({{"url", "https://never-seen.example.com"}, {"subdomain", "acme"}})
                .ExitCode(),
            usererr::ExitCode::Ok);
  EXPECT_FALSE(contains(console.Shown(), "Do you trust"));
}

TEST_F(LoginFlowTest, CatalogueThatCannotBeRefreshedNamesSupportOnlyForTheDefaultServer) {
  server_.metadataStatus = 500;
  for (const std::string& url : {configuration::DefaultServerURL(), kServer}) {
    ScriptedConsole console({});
    const result::RunResult r = loginWithParameters({{"url", url}});
    EXPECT_EQ(r.ExitCode(), usererr::ExitCode::Error) << url;
    const std::string hint =
        "If the problem persists, contact support at component 'OST-ZORV-SUPPORT'.";
    EXPECT_TRUE(contains(r.ErrorText(), "\n\nCould not log in to CLI server.")) << r.ErrorText();
    EXPECT_EQ(contains(r.ErrorText(), "Could not log in to CLI server.\n\n" + hint),
              url == configuration::DefaultServerURL())
        << r.ErrorText();
    EXPECT_EQ(server_.Count("POST /login/"), 0);
  }
}

TEST_F(LoginFlowTest, SubdomainChoosesTheAccountIgnoringCase) {
  struct Case {
    std::string subdomain;
    usererr::ExitCode exitCode;
    std::string targetGUID;
  } cases[] = {{"BETA-co", usererr::ExitCode::Ok, "g-2"},
               {"nothing", usererr::ExitCode::Failed, ""}};
  for (const Case& c : cases) {
    ScriptedConsole console({});
    const result::RunResult r = loginWithParameters({{"subdomain", c.subdomain}});
    EXPECT_EQ(r.ExitCode(), c.exitCode) << c.subdomain;
    if (c.exitCode == usererr::ExitCode::Ok) {
      EXPECT_EQ(reloaded().TargetHierarchy().at(0).ID, c.targetGUID);
    } else {
      EXPECT_EQ(r.ErrorText().substr(0, 42), "Global account 'nothing' not found. Try 'z");
    }
  }
}

TEST_F(LoginFlowTest, FallbackLoginWhenTheAccountListIsUnavailable) {
  server_.accountsStatus = 500;
  server_.accountsServerMessage = "Maintenance";
  ScriptedConsole console({});
  result::RunResult r = loginWithParameters();
  EXPECT_EQ(r.ExitCode(), usererr::ExitCode::Error);
  EXPECT_TRUE(contains(r.ErrorText(), "The list of global accounts could not be retrieved"));
  EXPECT_EQ(r.ServerMessage(),
            "Maintenance<br><br>You can try to log in providing a value for parameter "
            "'--subdomain'.");
  EXPECT_EQ(storedSession(), "");

  r = loginWithParameters({{"subdomain", "unchecked"}});
  ASSERT_EQ(r.ExitCode(), usererr::ExitCode::Ok) << r.ErrorText();
  EXPECT_EQ(reloaded().TargetHierarchy(),
            (std::vector<configuration::TargetHierarchyItem>{
                {"globalaccount", "unchecked", "", "", std::nullopt}}));

  // The same login again falls back to the previous subdomain.
  r = loginWithParameters();
  ASSERT_EQ(r.ExitCode(), usererr::ExitCode::Ok) << r.ErrorText();
  EXPECT_EQ(reloaded().Subdomain(), "unchecked");
}

TEST_F(LoginFlowTest, AccountListAnswersThatEndTheLogin) {
  struct Case {
    std::string body;
    std::string error;
  } cases[] = {
      {"[]", "We're sorry, but there is no global account that you can access."},
      {"null", "We're sorry, but there is no global account that you can access."},
      {"{\"guid\":1}", "The list of global accounts could not be read"},
      {"[{\"guid\":1}]", "The list of global accounts could not be read"},
  };
  for (const Case& c : cases) {
    server_.accountsBody = c.body;
    ScriptedConsole console({});
    const result::RunResult r = loginWithParameters();
    EXPECT_EQ(r.ExitCode(), usererr::ExitCode::Error) << c.body;
    EXPECT_TRUE(contains(r.ErrorText(), c.error)) << c.body << ": " << r.ErrorText();
  }
}

TEST_F(LoginFlowTest, ReLoginKeepsTheTargetOnlyForTheSameAccount) {
  ScriptedConsole first({"2"});
  ASSERT_EQ(loginWithParameters().ExitCode(), usererr::ExitCode::Ok);
  const std::vector<configuration::TargetHierarchyItem> subaccountTarget{
      {"globalaccount", "beta-co", "g-2", "Beta Company", std::nullopt},
      {"subaccount", "sa-sub", "sa-1", "Subaccount", std::nullopt}};
  loaded().SetTargetHierarchy(subaccountTarget);
  ASSERT_EQ(loaded().Save(), std::nullopt);

  // Same user, server and account: no question, the subaccount stays.
  ScriptedConsole again({});
  ASSERT_EQ(loginWithParameters().ExitCode(), usererr::ExitCode::Ok);
  EXPECT_FALSE(contains(again.Shown(), "Choose a global account"));
  EXPECT_EQ(reloaded().TargetHierarchy(), subaccountTarget);

  // Another account: the target becomes that account.
  ScriptedConsole other({});
  ASSERT_EQ(loginWithParameters({{"subdomain", "acme"}}).ExitCode(), usererr::ExitCode::Ok);
  EXPECT_EQ(reloaded().TargetHierarchy().size(), 1u);
  EXPECT_EQ(reloaded().Subdomain(), "acme");
}

TEST_F(LoginFlowTest, WhenTheGlobalAccountIsAskedFor) {
  // A first login with several accounts asks.
  {
    ScriptedConsole console({"1"});
    ASSERT_EQ(loginWithParameters().ExitCode(), usererr::ExitCode::Ok);
    EXPECT_TRUE(
        contains(console.Shown(), "Choose a global account:\n  [1] Acme\n  [2] Beta Company"));
  }
  // One account left that is not the previous one: the hint, no question.
  server_.accountsBody = R"([{"guid":"g-2","subdomain":"beta-co","displayName":"Beta Company"}])";
  {
    ScriptedConsole console({});
    ASSERT_EQ(loginWithParameters().ExitCode(), usererr::ExitCode::Ok);
    EXPECT_TRUE(contains(console.Shown(),
                         "Authentication successful\n\nThe global account from your last login "
                         "is no longer available.\n"));
  }
  // Asked always when the setting says so, even for one account.
  setting(configuration::settings::LoginShowGlobalAccounts, "true");
  {
    ScriptedConsole console({"1"});
    ASSERT_EQ(loginWithParameters().ExitCode(), usererr::ExitCode::Ok);
    EXPECT_TRUE(contains(console.Shown(), "Choose a global account:\n  [1] Beta Company"));
  }
}

TEST_F(LoginFlowTest, CancelledAccountChoiceKeepsThePreviousLogin) {
  ScriptedConsole first({"2"});
  ASSERT_EQ(loginWithParameters().ExitCode(), usererr::ExitCode::Ok);
  ASSERT_EQ(storedSession(), testing::kSessionID);
  const std::string before = configText();

  ScriptedConsole console({});  // the input ends at the question
  const result::RunResult r = loginWithParameters({{"url", "https://other.example.com"}});
  EXPECT_EQ(r.ExitCode(), usererr::ExitCode::Error);
  EXPECT_EQ(r.ErrorText().substr(0, 25), "Reading input failed: EOF");
  EXPECT_EQ(storedSession(), testing::kSessionID);
  const configuration::Reader& cfg = reloaded();
  EXPECT_EQ(cfg.ServerURL(), kServer);
  EXPECT_EQ(cfg.Subdomain(), "beta-co");
  EXPECT_EQ(configText(), before);
}

TEST_F(LoginFlowTest, ConfigurationThatCannotBeSavedLeavesNoHalfWrittenLogin) {
  server_.onAccountList = [this] {
    std::filesystem::remove(configPath());
    std::filesystem::create_directory(configPath());
  };
  ScriptedConsole console({});
  const result::RunResult r = loginWithParameters({{"subdomain", "acme"}});
  EXPECT_EQ(r.ExitCode(), usererr::ExitCode::Error);
  EXPECT_TRUE(contains(r.ErrorText(), "Could not write configuration.")) << r.ErrorText();
  EXPECT_TRUE(contains(r.ErrorText(), "The new login was not kept")) << r.ErrorText();
  EXPECT_EQ(storedSession(), "");
  EXPECT_FALSE(contains(console.Shown(), "We stored your configuration file"));
}

TEST_F(LoginFlowTest, InvalidSingleSignOnModeCancels) {
  ScriptedConsole console({});
  const result::RunResult r = login({{"sso", "maybe"}});
  EXPECT_EQ(r.ExitCode(), usererr::ExitCode::Canceled);
  EXPECT_EQ(r.ErrorText().substr(0, 30), "'maybe' is not a valid value. ");
  EXPECT_TRUE(server_.requests.empty());
}

TEST_F(LoginFlowTest, BrowserLoginOpensOrPrintsTheSignInPage) {
  const std::string page = kServer + "/login/" + client::VersionWithPrefix() + "/browser/" +
                           testing::kLoginID + "/idp/my-idp";
  struct Case {
    std::string mode;
    bool browserStarts;
    std::string shown;
  } cases[] = {
      {"manual", true, "Please authenticate at: " + page + "\n"},
      {"browser", true,
       "Successfully opened: " + page +
           "\nPlease continue login in your web browser (or use Ctrl+C to abort).\n"},
      {"browser", false,
       "Failed to open web browser.\nPlease continue login at: " + page +
           " (or use Ctrl+C to abort)\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> opened;
    osspecifics::SetOpenInUserAgent([&](const std::string& url) -> usererr::MaybeError {
      opened.push_back(url);
      if (!c.browserStarts) return usererr::Error::Technical("no browser");
      return std::nullopt;
    });
    ScriptedConsole console({});
    const result::RunResult r =
        login({{"url", kServer}, {"sso", c.mode}, {"idp", "my-idp"}, {"subdomain", "acme"}});
    osspecifics::SetOpenInUserAgent(nullptr);
    EXPECT_EQ(r.ExitCode(), usererr::ExitCode::Ok) << r.ErrorText();
    EXPECT_TRUE(contains(console.Shown(), c.shown)) << console.Shown();
    EXPECT_EQ(opened.size(), c.mode == "browser" ? 1u : 0u);
    EXPECT_EQ(reloaded().SessionID(), testing::kSessionID);
    EXPECT_EQ(server_.Count("POST /login/" + client::VersionWithPrefix() + "/browser/" +
                            testing::kLoginID),
              1);
    server_.requests.clear();
  }
}

TEST_F(LoginFlowTest, SecretsReachNeitherTheTraceNorTheScreen) {
  std::string trace;
  logger::ConfigureLogging(true);
  logger::SetSinkForTest([&](std::string_view line) { trace += line; });
  {
    ScriptedConsole console({testing::kUser}, {"wrong", testing::kPassword});
    ASSERT_EQ(login({{"url", kServer}, {"subdomain", "acme"}}).ExitCode(), usererr::ExitCode::Ok);
    EXPECT_FALSE(contains(console.Shown(), testing::kPassword));
    EXPECT_FALSE(contains(console.Shown(), testing::kSessionID));
  }
  {
    ScriptedConsole console({});
    ASSERT_EQ(
        login({{"url", kServer}, {"jwt", testing::kJwt}, {"idp", "idp"}, {"subdomain", "acme"}})
            .ExitCode(),
        usererr::ExitCode::Ok);
    EXPECT_FALSE(contains(console.Shown(), testing::kJwt));
  }
  logger::SetSinkForTest(nullptr);
  logger::ConfigureLogging(false);
  EXPECT_TRUE(contains(trace, "Logging in to " + kServer + " with user anna@example.com")) << trace;
  for (const std::string& secret : {std::string(testing::kPassword), std::string("wrong"),
                                    std::string(testing::kSessionID), std::string(testing::kJwt)}) {
    EXPECT_FALSE(contains(trace, secret)) << secret;
  }
}

}  // namespace
}  // namespace zorv::login
