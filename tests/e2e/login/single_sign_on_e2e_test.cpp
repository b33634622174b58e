#include <gtest/gtest.h>
#include <sys/stat.h>

#include "login_e2e.h"

namespace zorv::e2e::login {
namespace {

class SingleSignOnE2E : public LoginE2E {
 protected:
  // A browser that signs in at the page it is given, as a user would: it
  // fetches the page, reads the form's address and submits user and
  // password. It notes the address it was opened with.
  std::string writeSigningBrowser(const std::string& user, const std::string& password) const {
    const std::string script = home_.Path() + "/browser.sh";
    WriteFile(script,
              "#!/bin/sh\n"
              "echo \"$1\" > '" +
                  openedFile() +
                  "'\n"
                  "page=$(curl -sS --cacert '" +
                  sandbox_.CAFile() +
                  "' \"$1\") || exit 1\n"
                  "action=$(printf '%s' \"$page\" | sed -n 's/.*<form method=\"post\" "
                  "action=\"\\([^\"]*\\)\".*/\\1/p')\n"
                  "curl -sS --cacert '" +
                  sandbox_.CAFile() + "' -d 'user=" + user + "' -d 'password=" + password +
                  "' -d action=signin '" + sandbox_.URL() + "'\"$action\" > /dev/null\n");
    chmod(script.c_str(), 0755);
    return script;
  }
  std::string openedFile() const { return home_.Path() + "/opened"; }

  std::string pageOf(const std::string& loginID, const std::string& idp = "") const {
    return sandbox_.URL() + "/login/" + versionSegment() + "/browser/" + loginID +
           (idp.empty() ? "" : "/idp/" + idp);
  }
};

TEST_F(SingleSignOnE2E, BrowserModeOpensTheSignInPageWhichCompletesTheLogin) {
  const std::string browser = writeSigningBrowser(kCarol, kCarolPassword);
  const RunOutput r = zorv({"login", "--url", sandbox_.URL(), "--sso", "--idp", kCarolIdp,
                            "--subdomain", "northwind-trading"},
                           std::nullopt, {{"BROWSER", browser}});
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  const std::string opened = ReadFile(openedFile());
  const size_t at = r.out.find("Successfully opened: ");
  ASSERT_NE(at, std::string::npos) << r.out;
  const std::string page = r.out.substr(at + 21, r.out.find('\n', at) - at - 21);
  EXPECT_EQ(opened, page + "\n");
  EXPECT_EQ(page.substr(0, pageOf("").size()), pageOf(""));
  EXPECT_EQ(page.size(), pageOf("").size() + 36 + std::string("/idp/corp-idp").size()) << page;
  const size_t waited =
      r.out.find("\nPlease continue login in your web browser (or use Ctrl+C to abort).\n\n");
  EXPECT_NE(waited, std::string::npos) << r.out;
  EXPECT_GT(r.out.find("Authentication successful"), waited) << r.out;
  EXPECT_EQ(r.out.find("User>"), std::string::npos);
  const json::Value cfg = config();
  EXPECT_EQ(Member(Member(cfg, "Authentication"), "Mail"), json::Value("carol@corp.example.com"));
  EXPECT_EQ(Member(cfg, "CustomIdp"), json::Value(kCarolIdp));
  EXPECT_NE(sessionFile(), "");
}

TEST_F(SingleSignOnE2E, ManualModeAndABrowserThatCannotStartPrintTheAddress) {
  struct Case {
    std::string mode;
    std::string prefix;
    std::string hint;
  } cases[] = {
      {"manual", "Please authenticate at: ", ""},
      {"browser",
       "Please continue login at: ", "Failed to open web browser.\r\nPlease continue login at: "},
  };
  for (const Case& c : cases) {
    WriteFile(openedFile(), "");
    // No $BROWSER that exists, and no xdg-open on the path.
    auto session =
        pty({"login", "--url", sandbox_.URL(), "--sso", c.mode, "--subdomain", kDemoSubdomain},
            {{"BROWSER", home_.Path() + "/no-such-browser"}, {"PATH", "/nonexistent"}});
    const std::string page = WordAfter(*session, c.prefix);
    ASSERT_EQ(page.size(), pageOf("").size() + 36) << session->Output();
    if (!c.hint.empty()) {
      EXPECT_NE(session->Output().find(c.hint + page + " (or use Ctrl+C to abort)"),
                std::string::npos)
          << session->Output();
    }
    signInAt(page, kAlice, kAlicePassword);
    EXPECT_EQ(session->Wait(), 0) << session->Output();
    EXPECT_NE(session->Output().find("Authentication successful"), std::string::npos);
    EXPECT_EQ(ReadFile(openedFile()), "") << c.mode;
  }
}

TEST_F(SingleSignOnE2E, SignInThatIsCancelledOrRefusedInTheBrowser) {
  struct Case {
    std::string action;
    std::string password;
    int exitCode;
    std::string error;
  } cases[] = {
      {"cancel", kAlicePassword, 3, ""},
      {"signin", "wrong", 2,
       "Login failed. Please run 'zorv login --sso' again, and continue login in your web "
       "browser."},
  };
  for (const Case& c : cases) {
    auto session = pty({"login", "--url", sandbox_.URL(), "--sso", "manual"});
    const std::string form = formPath(WordAfter(*session, "Please authenticate at: "));
    ASSERT_NE(form, "") << session->Output();
    // The sandbox gives up a sign-in after three wrong passwords.
    for (int i = 0; i < (c.action == "cancel" ? 1 : 3); ++i) {
      submitSignIn(form, kAlice, c.password, c.action);
    }
    EXPECT_EQ(session->Wait(), c.exitCode) << session->Output();
    if (!c.error.empty()) {
      EXPECT_NE(session->Output().find(c.error), std::string::npos) << session->Output();
    }
    expectLoggedOut(c.action);
  }
}

TEST_F(SingleSignOnE2E, JwtFromValueOrFileNeedsNoQuestion) {
  const std::string file = home_.Path() + "/token.jwt";
  WriteFile(file, kCarolJwt);
  for (const std::string& jwt : {std::string(kCarolJwt), file}) {
    const RunOutput r =
        zorv({"login", "--url", sandbox_.URL(), "--jwt", jwt, "--idp",
              "https://carol@corp-idp:443/tenant", "--subdomain", "northwind-trading"},
             "");
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(r.out.find("User"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Password"), std::string::npos) << r.out;
    const json::Value cfg = config();
    EXPECT_EQ(Member(cfg, "CustomIdp"), json::Value(kCarolIdp));
    EXPECT_EQ(Member(Member(cfg, "Authentication"), "Mail"), json::Value("carol@corp.example.com"));
    EXPECT_EQ(ReadFile(home_.ConfigFile()).find(kCarolJwt), std::string::npos);
  }
}

// A login ID handed out by the server becomes part of the login request's
// path and of the address opened in the browser: one that is not a UUID is
// invalid data before anything uses it. Every ID below is 36 characters
// long; none reaches a request, the browser or the screen.
TEST_F(SingleSignOnE2E, LoginIDThatIsNotAUUIDIsRefusedBeforeAnyUse) {
  const std::string browser = writeSigningBrowser(kAlice, kAlicePassword);
  const std::string ids[] = {
      "../../../commandMetadata/" + versionSegment() + "?xxxxxxxxxxxxxxxxxxxx",
      "0f8fad5b-d9cb-469f-a165\r\n70867728950",
      "0f8fad5b-d9cb-469f-a165-70867728950 ",
  };
  for (std::string id : ids) {
    id.resize(36, 'x');
    json::Writer body;
    body.BeginObject().Key("LoginID").String(id).EndObject();
    json::Writer rule;
    rule.BeginObject()
        .Key("method")
        .String("GET")
        .Key("path")
        .String("/login/*/browser")
        .Key("body")
        .String(body.str())
        .Key("contentType")
        .String("application/json")
        .EndObject();
    fault(rule.str());
    const int before = requests("POST", "/");
    const RunOutput r =
        zorv({"login", "--url", sandbox_.URL(), "--sso", "--subdomain", kDemoSubdomain},
             std::nullopt, {{"BROWSER", browser}});
    EXPECT_EQ(r.exitCode, 1) << id << "\n" << r.out << r.err;
    EXPECT_NE(r.err.find("Invalid data received from login check.\n\n"), std::string::npos)
        << r.err;
    EXPECT_EQ(requests("POST", "/"), before) << id;
    EXPECT_FALSE(FileExists(openedFile())) << id;
    EXPECT_EQ((r.out + r.err).find(id.substr(0, 12)), std::string::npos) << r.out << r.err;
    expectLoggedOut(id);
  }
  EXPECT_EQ(requests("GET", "/commandMetadata/" + versionSegment() + "?"), 0);
}

}  // namespace
}  // namespace zorv::e2e::login
