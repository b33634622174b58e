#include "clientcommands/logout/logout.h"

#include <gtest/gtest.h>

#include <string>

#include "protocol/scripted_transport.h"
#include "run/fixture_for_test.h"
#include "storage/configuration/configuration.h"
#include "storage/configuration/fixture_for_test.h"
#include "support/client/client.h"

namespace zorv::clientcommands {
namespace {

constexpr const char* kServer = "https://cli.test.example";
constexpr const char* kSession = "8c2f0e4a-session";

class Logout : public configuration::testing::ConfigurationTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(loadAsThisBuild(), std::nullopt);
    configuration::ReadWriter& cfg = readWriter();
    cfg.SetServerURL(kServer);
    cfg.AddTrustedURL(kServer);
    cfg.SetFavorites({{kServer, std::vector<std::string>{"ga-guid"}}});
    ASSERT_EQ(cfg.SetAutocompleteConfiguration({"bash", "/home/u/.bashrc"}), std::nullopt);
    ASSERT_TRUE(*cfg.ChangeSetting(configuration::settings::Format, "json"));
  }

  // A complete login as the login command leaves it.
  void logIn(const std::string& subdomain = "ga-sub") {
    configuration::ReadWriter& cfg = readWriter();
    cfg.SetUserName("user@example.org");
    cfg.SetCustomIdp("custom-idp");
    cfg.SetAuthentication("user@example.org", "accounts.example.org");
    std::vector<configuration::TargetHierarchyItem> target;
    target.push_back({std::string(configuration::kNodeTypeGlobalAccount), subdomain, "ga-guid",
                      "Global", std::nullopt});
    target.push_back({std::string(configuration::kNodeTypeSubaccount), "sa-sub", "sa-guid", "Sub",
                      std::nullopt});
    cfg.SetTargetHierarchy(target);
    cfg.SetSessionID(kSession);
    ASSERT_EQ(cfg.Save(), std::nullopt);
    ASSERT_NE(configText().find("user@example.org"), std::string::npos);
  }

  void expectLoggedOut() const {
    const configuration::Reader& cfg = reader();
    EXPECT_EQ(cfg.SessionID(), "");
    EXPECT_EQ(cfg.UserName(), "");
    EXPECT_EQ(cfg.CustomIdp(), "");
    EXPECT_EQ(cfg.AuthenticationMail(), "");
    EXPECT_EQ(cfg.AuthenticationIssuer(), "");
    EXPECT_TRUE(cfg.TargetHierarchy().empty());
    // What belongs to the installation, not to the user, stays.
    EXPECT_EQ(cfg.ServerURL(), kServer);
    EXPECT_TRUE(cfg.IsURLTrusted(kServer));
    EXPECT_EQ(cfg.Favorites().size(), 1u);
    EXPECT_TRUE(cfg.AutocompleteShell("bash").has_value());
    EXPECT_EQ(cfg.FormatOption(), "json");
    // ... on disk too, and the stored session is gone.
    const std::string text = configText();
    EXPECT_EQ(text.find("user@example.org"), std::string::npos) << text;
    EXPECT_EQ(text.find("ga-sub"), std::string::npos) << text;
    EXPECT_EQ(text.find("custom-idp"), std::string::npos) << text;
    EXPECT_NE(text.find(kServer), std::string::npos) << text;
    EXPECT_EQ(text.find(kSession), std::string::npos) << text;
    for (const auto& [key, secret] : store_->secrets) EXPECT_NE(secret, kSession);
  }

  protocol::ScriptedTransport server_;

  run::testing::ContextForTest context_{server_};
};

TEST_F(Logout, EndsTheSessionAtTheServerAndCleansTheLogin) {
  logIn();
  server_.Answer(200, {{"X-TAZU-Server-Message", "Goodbye<br>See you"}});
  const result::RunResult result = runLogout(context_.over(readWriter()));
  EXPECT_EQ(result.ExitCode(), usererr::ExitCode::Ok);
  EXPECT_EQ(result.OutputText(),
            "Successfully logged out user 'user@example.org' from CLI server " +
                std::string(kServer) + ".");
  EXPECT_EQ(result.ServerMessage(), "Goodbye<br>See you");
  ASSERT_EQ(server_.Sent().size(), 1u);
  const protocol::Request& sent = server_.Last();
  EXPECT_EQ(sent.Method, "POST");
  EXPECT_EQ(sent.URL, std::string(kServer) + "/logout/" + client::VersionWithPrefix());
  EXPECT_EQ(sent.Header.Get("X-TAZU-SessionId"), kSession);
  expectLoggedOut();
}

TEST_F(Logout, WithoutSessionLogsOutImplicitlyWithoutAskingTheServer) {
  logIn();
  readWriter().SetSessionID("");
  for (int run = 0; run < 2; ++run) {
    const result::RunResult result = runLogout(context_.over(readWriter()));
    EXPECT_EQ(result.ExitCode(), usererr::ExitCode::Ok);
    EXPECT_EQ(result.OutputText(), "There was no active login - you are logged out.");
    EXPECT_EQ(result.ServerMessage(), "");
  }
  EXPECT_TRUE(server_.Sent().empty());
  expectLoggedOut();
}

TEST_F(Logout, ASessionThatExpiredAtTheServerIsAnImplicitLogout) {
  logIn();
  server_.Answer(401, {{"X-TAZU-Server-Message", "Session unknown"}});
  const result::RunResult result = runLogout(context_.over(readWriter()));
  EXPECT_EQ(result.ExitCode(), usererr::ExitCode::Ok);
  EXPECT_EQ(result.OutputText(), "There was no active login - you are logged out.");
  EXPECT_EQ(result.ServerMessage(), "Session unknown");
  expectLoggedOut();
}

TEST_F(Logout, FailuresLeaveTheConfigurationUntouched) {
  struct Case {
    std::string name;
    std::string subdomain;
    int status;  // 0: the server cannot be reached; -1: no request
    usererr::ExitCode exitCode;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"no subdomain", "", -1, usererr::ExitCode::Failed,
       "Could not log out. Global account subdomain is not set.\n\nTip:\n    To set the global "
       "account subdomain use 'zorv login'."},
      {"time-out", "ga-sub", 504, usererr::ExitCode::Error,
       "Logout timed out. Please try again later."},
      {"unexpected", "ga-sub", 500, usererr::ExitCode::Error, "Unexpected error during logout"},
      {"unreachable", "ga-sub", 0, usererr::ExitCode::Error, "Could not log out from CLI server."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    logIn(c.subdomain);
    const std::string before = configText();
    const size_t sentBefore = server_.Sent().size();
    if (c.status > 0) server_.Answer(c.status, {{"X-TAZU-Server-Message", "busy"}});
    if (c.status == 0) server_.Fail("connection refused");
    const result::RunResult result = runLogout(context_.over(readWriter()));
    EXPECT_EQ(result.ExitCode(), c.exitCode);
    EXPECT_EQ(result.OutputText(), "");
    EXPECT_NE(result.ErrorText().find(c.text), std::string::npos) << result.ErrorText();
    EXPECT_EQ(result.ErrorText().find(kSession), std::string::npos);
    if (c.status > 0) {
      EXPECT_EQ(result.ServerMessage(), "busy");
    }
    EXPECT_EQ(server_.Sent().size(), sentBefore + (c.status < 0 ? 0 : 1));
    EXPECT_EQ(configText(), before);
    EXPECT_EQ(reader().SessionID(), kSession);
  }
}

}  // namespace
}  // namespace zorv::clientcommands
