#include "protocol/login.h"

#include <gtest/gtest.h>

#include "protocol/scripted_transport.h"
#include "support/client/client.h"
#include "support/json/json.h"
#include "support/logger/logger.h"

namespace zorv::protocol {
namespace {

using H = std::vector<std::pair<std::string, std::string>>;
const std::string kServer = "https://cli.example.com";
const std::string kLoginID = "0f8fad5b-d9cb-469f-a165-70867728950e";

std::string loginPath() { return kServer + "/login/" + client::VersionWithPrefix(); }

struct Expected {
  std::string message;  // empty: no error
  usererr::ExitCode exitCode = usererr::ExitCode::Ok;
  bool correlationID = false;
};

void expectError(const usererr::MaybeError& e, const Expected& x, const std::string& label) {
  if (x.message.empty() && x.exitCode == usererr::ExitCode::Ok) {
    EXPECT_FALSE(e) << label << ": " << e->Message();
    return;
  }
  ASSERT_TRUE(e) << label;
  EXPECT_EQ(e->Message(), x.message) << label;
  EXPECT_EQ(e->ExitCode(), x.exitCode) << label;
  EXPECT_EQ(e->WithCorrelationID(), x.correlationID) << label;
}

class LoginTest : public ::testing::Test {
 protected:
  ScriptedTransport transport;
  FakeClock clock;
  const Connection connection{transport, clock};
};

TEST_F(LoginTest, LoginCheckPathsAndAnswers) {
  transport.Answer(200, {}, R"({"loginid":"abc","other":1})");
  auto plain = ExecuteLoginCheck(connection, kServer, "");
  ASSERT_FALSE(plain.Error);
  EXPECT_EQ(plain.Body.LoginID, "abc");
  EXPECT_EQ(transport.Last().Method, "GET");
  EXPECT_EQ(transport.Last().URL, loginPath());

  transport.Answer(200, {}, "{\"LoginID\":\"" + kLoginID + "\"}");
  auto browser = ExecuteBrowserLoginCheck(connection, kServer, "my-idp");
  ASSERT_FALSE(browser.Error);
  EXPECT_EQ(browser.Body.LoginID, kLoginID);
  EXPECT_EQ(transport.Last().URL, loginPath() + "/browser/idp/my-idp");
}

TEST_F(LoginTest, LoginCheckStatusTable) {
  struct Case {
    bool browser;
    int status;
    std::string body;
    Expected expected;
  } cases[] = {
      {false,
       200,
       "not json",
       {"Invalid data received from login check.", usererr::ExitCode::Error}},
      {false,
       200,
       R"({"LoginID":17})",
       {"Invalid data received from login check.", usererr::ExitCode::Error}},
      {false, 200, "[]", {"Invalid data received from login check.", usererr::ExitCode::Error}},
      {false, 200, "{}", {}},
      {false, 400, "", {"Could not log in to CLI server.", usererr::ExitCode::Error}},
      {false,
       401,
       "",
       {"Unexpected error during login. Please try again.", usererr::ExitCode::Error, true}},
      {false,
       412,
       "",
       {"Unexpected error during login. Please try again.", usererr::ExitCode::Error, true}},
      {false,
       302,
       "",
       {"Unexpected error during login. Please try again.", usererr::ExitCode::Error, true}},
      {true,
       200,
       R"({"LoginID":")" + kLoginID.substr(1) + "\"}",
       {"Invalid data received from login check.", usererr::ExitCode::Error}},
      {true,
       200,
       R"({"LoginID":")" + kLoginID + "x\"}",
       {"Invalid data received from login check.", usererr::ExitCode::Error}},
      {true,
       500,
       "",
       {"Unexpected error during login. Please try again.", usererr::ExitCode::Error, true}},
  };
  for (const auto& c : cases) {
    transport.Answer(c.status, {{"X-TAZU-Server-Message", "hello"}}, c.body);
    auto r = c.browser ? ExecuteBrowserLoginCheck(connection, kServer, "")
                       : ExecuteLoginCheck(connection, kServer, "");
    const std::string label = std::to_string(c.status) + " " + c.body;
    expectError(r.Error, c.expected, label);
    // The server's message comes with a refused check, not with an answer 200.
    EXPECT_EQ(r.ServerMessage.value, c.status == 200 ? "" : "hello") << label;
  }
  EXPECT_EQ(transport.Sent().size(), std::size(cases));
}

// The login ID goes into the path of the login request and into the address
// opened in the browser: only a UUID is accepted, whatever its length.
TEST_F(LoginTest, BrowserLoginCheckAcceptsOnlyAUUIDAsLoginID) {
  const struct {
    std::string id;
    bool accepted;
  } cases[] = {
      {kLoginID, true},
      {"0F8FAD5B-D9CB-469F-A165-70867728950E", true},
      {"00000000-0000-0000-0000-000000000000", true},
      // 36 characters each (the length alone passes them), none of them a UUID.
      {"../../../commandMetadata/v1.0.0?xxxx", false},
      {"0f8fad5b-d9cb-469f-a165-7086772895/x", false},
      {"0f8fad5b-d9cb-469f-a165-70867728950\n", false},
      {"0f8fad5b-d9cb-469f-a165\r\n70867728950", false},
      {"0f8fad5b-d9cb-469f-a165 70867728950e", false},
      {"0f8fad5bd9cb-469f-a165-70867728950e-", false},
      {"0f8fad5b-d9cb-469f-a165-70867728950g", false},
      {"{f8fad5b-d9cb-469f-a165-70867728950}", false},
      {"0f8fad5b-d9cb-469f-a165-70867728950%", false},
      {"", false},
  };
  for (const auto& c : cases) {
    json::Writer body;
    body.BeginObject().Key("LoginID").String(c.id).EndObject();
    transport.Answer(200, {}, body.str());
    const auto r = ExecuteBrowserLoginCheck(connection, kServer, "");
    if (c.accepted) {
      EXPECT_FALSE(r.Error) << c.id;
      EXPECT_EQ(r.Body.LoginID, c.id);
    } else {
      expectError(r.Error, {"Invalid data received from login check.", usererr::ExitCode::Error},
                  c.id);
      // Nothing of the refused ID is handed on.
      EXPECT_EQ(r.Body.LoginID, "") << c.id;
    }
  }
}

TEST_F(LoginTest, LoginCheckTransportFailure) {
  transport.Fail("Could not resolve host: cli.example.com");
  auto r = ExecuteLoginCheck(connection, kServer, "");
  expectError(r.Error, {"Could not log in to CLI server.", usererr::ExitCode::Error}, "transport");
  EXPECT_EQ(r.Error->Cause()->Message(), "Could not resolve host: cli.example.com");
}

TEST_F(LoginTest, RequestBodies) {
  transport.Answer(200).Answer(200).Answer(200);
  ExecuteLogin(connection, kServer, {"idp-1", "jo@example.com", "s3cr<t>", ""});
  EXPECT_EQ(
      transport.Last().Body,
      R"({"customIdp":"idp-1","userName":"jo@example.com","password":"s3cr\u003ct\u003e","jwt":""})");
  EXPECT_EQ(transport.Last().URL, loginPath());
  EXPECT_EQ(transport.Last().Header.Get("Content-Type"), "application/json");
  EXPECT_FALSE(transport.Last().Header.Has("X-TAZU-SessionId"));

  ExecuteLogin(connection, kServer, {"", "", "", "eyJhbGciOi.x.y"});
  EXPECT_EQ(transport.Last().Body,
            R"({"customIdp":"","userName":"","password":"","jwt":"eyJhbGciOi.x.y"})");

  ExecuteBrowserLogin(connection, kServer, kLoginID, {"idp-2"});
  EXPECT_EQ(transport.Last().Body, R"({"customIdp":"idp-2"})");
  EXPECT_EQ(transport.Last().URL, loginPath() + "/browser/" + kLoginID);
}

// The login body is written into one buffer that is large enough from the
// start (no copy of the password left behind as it grows), with the same
// JSON as the general writer makes, whatever the password holds.
TEST(LoginBodyTest, OneBufferLargeEnoughAndTheWritersJSON) {
  const std::string passwords[] = {
      "plain",
      std::string(300, 'p'),
      "quote\" back\\slash <tag> & \x01\x1f\t\n",
      "\xff\xfe invalid bytes \xc3",
      std::string(100, '\x01') + "\xe2\x80\xa8",
  };
  for (const std::string& password : passwords) {
    const LoginRequestBody body{"idp-\"x\"", "user <u>", password, "jwt\x02"};
    json::Writer w;
    w.BeginObject()
        .Key("customIdp")
        .String(body.CustomIdp)
        .Key("userName")
        .String(body.UserName)
        .Key("password")
        .String(body.Password)
        .Key("jwt")
        .String(body.Jwt)
        .EndObject();
    const std::string encoded = EncodeLoginRequestBody(body);
    EXPECT_EQ(encoded, w.str());
    // Reserved once for the most the escaping can need.
    EXPECT_GE(encoded.capacity(), password.size() * json::kMaxQuotedBytesPerByte);
  }
}

TEST_F(LoginTest, SuccessfulLogin) {
  transport.Answer(200, {{"x-tazu-sessionid", "new-session"}, {"X-TAZU-Server-Message", "Welcome"}},
                   R"({"mail":"jo@example.com","ISSUER":"idp.example.com","extra":[1]})");
  auto r = ExecuteLogin(connection, kServer, {"", "jo", "pw", ""});
  ASSERT_FALSE(r.Error) << r.Error->Message();
  EXPECT_EQ(r.SessionID, "new-session");
  EXPECT_EQ(r.Body.Mail, "jo@example.com");
  EXPECT_EQ(r.Body.Issuer, "idp.example.com");
  EXPECT_EQ(r.ServerMessage.value, "Welcome");
  EXPECT_FALSE(r.Unauthorized);
}

TEST_F(LoginTest, LoginStatusTable) {
  struct Case {
    bool browser;
    int status;
    H headers;
    std::string body;
    Expected expected;
    bool unauthorized = false;
  } cases[] = {
      {false, 200, {}, "<html>", {"Could not parse login response", usererr::ExitCode::Error}},
      {false, 204, {}, "", {"", usererr::ExitCode::Canceled}},
      {true, 204, {}, "", {"", usererr::ExitCode::Canceled}},
      {false,
       401,
       {},
       "",
       {"Login failed. Check your credentials.", usererr::ExitCode::Failed},
       true},
      {true,
       401,
       {},
       "",
       {"Login failed. Please run 'zorv login --sso' again, and continue login in your web "
        "browser.",
        usererr::ExitCode::Failed},
       true},
      {false,
       429,
       {},
       "",
       {"The CLI server is currently busy. Please try again later.", usererr::ExitCode::Canceled}},
      {false, 501, {}, "", {"Could not log in to CLI server.", usererr::ExitCode::Error}},
      {false,
       504,
       {},
       "",
       {"Login timed out. Please try again later.", usererr::ExitCode::Error, true}},
      {true,
       504,
       {},
       "",
       {"Login timed out. Please run 'zorv login --sso' again, and continue login in your web "
        "browser.",
        usererr::ExitCode::Error, true}},
      {false,
       500,
       {},
       "",
       {"Unexpected error during login. Please try again.", usererr::ExitCode::Error, true}},
      {false,
       400,
       {},
       "",
       {"Unexpected error during login. Please try again.", usererr::ExitCode::Error, true}},
      {false,
       412,
       {{"X-TAZU-Client-Update", "Required"}, {"X-TAZU-Server-Message", "Update now<br>please"}},
       "",
       {"Update now\nplease", usererr::ExitCode::Error}},
  };
  for (const auto& c : cases) {
    transport.Answer(c.status, c.headers, c.body);
    auto r = c.browser ? ExecuteBrowserLogin(connection, kServer, kLoginID, {""})
                       : ExecuteLogin(connection, kServer, {"", "u", "p", ""});
    const std::string label = std::to_string(c.status) + (c.browser ? " browser" : "");
    expectError(r.Error, c.expected, label);
    EXPECT_EQ(r.Unauthorized, c.unauthorized) << label;
    EXPECT_EQ(r.SessionID, "") << label;
  }
}

TEST_F(LoginTest, BrokenLoginBodyIsAReadError) {
  Response r;
  r.StatusCode = 200;
  r.BodyError = usererr::Error::Technical("Connection reset by peer");
  transport.Answer(r);
  auto login = ExecuteLogin(connection, kServer, {"", "u", "p", ""});
  expectError(login.Error, {"Could not read login response body", usererr::ExitCode::Error},
              "body");
  EXPECT_EQ(login.Error->Cause()->Message(), "Connection reset by peer");
}

TEST_F(LoginTest, BrowserLoginIsAskedAgainWhileTheServerSaysRetry) {
  transport.Answer(429, {{"Retry-After", "3"}})
      .Answer(429, {{"Retry-After", "3"}})
      .Answer(200, {{"X-TAZU-SessionId", "s"}}, R"({"Mail":"m","Issuer":"i"})");
  auto r = ExecuteBrowserLogin(connection, kServer, kLoginID, {""});
  ASSERT_FALSE(r.Error);
  EXPECT_EQ(r.SessionID, "s");
  EXPECT_EQ(clock.Sleeps(), (std::vector<int>{3, 3}));
  EXPECT_EQ(transport.Sent().size(), 3u);
}

TEST_F(LoginTest, SecretsNeverInTheTrace) {
  std::string trace;
  logger::ConfigureLogging(true);
  logger::SetSinkForTest([&](std::string_view line) { trace += line; });
  transport.Answer(401).Answer(200, {{"X-TAZU-SessionId", "fresh-session-id"}}, "{}").Answer(200);
  ExecuteLogin(connection, kServer, {"", "jo", "pa55word", ""});
  ExecuteLogin(connection, kServer, {"", "", "", "jwt-token-value"});
  ExecuteLogout(connection, "old-session-id", kServer);
  logger::SetSinkForTest(nullptr);
  logger::ConfigureLogging(false);
  for (const char* secret : {"pa55word", "jwt-token-value", "fresh-session-id", "old-session-id"}) {
    EXPECT_EQ(trace.find(secret), std::string::npos) << secret << "\n" << trace;
  }
  EXPECT_NE(trace.find("Login request returned with code 401"), std::string::npos);
  EXPECT_NE(trace.find("Logout request returned with code 200"), std::string::npos);
}

TEST_F(LoginTest, Logout) {
  struct Case {
    int status;
    H headers;
    Expected expected;
    bool expired = false;
  } cases[] = {
      {200, {}, {}},
      {401, {}, {}, true},
      {504, {}, {"Logout timed out. Please try again later.", usererr::ExitCode::Error, true}},
      {429,
       {{"Retry-After", "1"}},
       {"Unexpected error during logout", usererr::ExitCode::Error, true}},
      {500, {}, {"Unexpected error during logout", usererr::ExitCode::Error, true}},
      {412,
       {{"X-TAZU-Client-Update", "Required"}, {"X-TAZU-Server-Message", "old"}},
       {"old", usererr::ExitCode::Error}},
  };
  for (const auto& c : cases) {
    auto headers = c.headers;
    headers.emplace_back("X-TAZU-Server-Message", "bye");
    transport.Answer(c.status, headers);
    auto r = ExecuteLogout(connection, "session-7", kServer);
    expectError(r.Error, c.expected, std::to_string(c.status));
    EXPECT_EQ(r.SessionExpired, c.expired) << c.status;
    const Request& sent = transport.Last();
    EXPECT_EQ(sent.Method, "POST");
    EXPECT_EQ(sent.URL, kServer + "/logout/" + client::VersionWithPrefix());
    EXPECT_EQ(sent.Body, "");
    EXPECT_EQ(sent.Header.Get("X-TAZU-SessionId"), "session-7");
    EXPECT_EQ(sent.Header.Get("Content-Type"), "application/json");
  }
  // No retry for the logout.
  EXPECT_EQ(transport.Sent().size(), std::size(cases));
  EXPECT_TRUE(clock.Sleeps().empty());

  transport.Fail("Connection refused");
  auto failed = ExecuteLogout(connection, "s", kServer);
  expectError(failed.Error, {"Could not log out from CLI server.", usererr::ExitCode::Error},
              "transport");
}

}  // namespace
}  // namespace zorv::protocol
