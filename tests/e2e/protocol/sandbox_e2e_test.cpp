// The protocol package against the sandbox CLI server over real loopback
// HTTP and HTTPS: what goes over the wire (checked in the sandbox's request
// journal) and how every kind of answer ends.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "protocol/http_client.h"
#include "protocol/protocol.h"
#include "sandbox_fixture.h"
#include "support/client/version.h"
#include "support/correlationid/correlationid.h"

namespace zorv::e2e {
namespace {

// The connection of a real run: libcurl and the steady clock.
const protocol::Connection kReal = protocol::RealConnection();

const protocol::LoginRequestBody kAlice{"", "alice", "Sandbox-Alice-1", ""};

std::string header(const json::Value& entry, const std::string& name) {
  const json::Value* headers = entry.Find("headers");
  const json::Value* v = headers != nullptr ? headers->Find(name) : nullptr;
  return v != nullptr && v->IsString() ? v->AsString() : "<absent>";
}

std::string text(const json::Value& entry, const std::string& key) {
  const json::Value* v = entry.Find(key);
  return v != nullptr && v->IsString() ? v->AsString() : "<absent>";
}

class SandboxTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    for (const char* v : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
      ::unsetenv(v);
    }
    ASSERT_TRUE(server.Started()) << server.StartError();
    if (!server.CAFile().empty()) {
      ::setenv("SSL_CERT_FILE", server.CAFile().c_str(), 1);
    } else {
      ::unsetenv("SSL_CERT_FILE");
    }
  }
  void TearDown() override {
    ::unsetenv("SSL_CERT_FILE");
    protocol::MaxRetryDurationSeconds = protocol::kDefaultMaxRetryDurationSeconds;
  }
  std::string login() {
    auto r = protocol::ExecuteLogin(kReal, server.URL(), kAlice);
    EXPECT_FALSE(r.Error) << r.Error->Message();
    return r.SessionID;
  }
  protocol::ServerContext context(const std::string& session, const std::string& format = "") {
    return {server.URL(), session, "ostrel-demo", format, kReal};
  }
  std::string v() const { return std::string("v") + client::kVersion; }

  SandboxServer server{GetParam()};
};

TEST_P(SandboxTest, ARunOfRequestsOnTheWire) {
  auto check = protocol::ExecuteLoginCheck(kReal, server.URL(), "");
  ASSERT_FALSE(check.Error) << check.Error->Message();
  auto login = protocol::ExecuteLogin(kReal, server.URL(), kAlice);
  ASSERT_FALSE(login.Error) << login.Error->Message();
  EXPECT_FALSE(login.SessionID.empty());
  EXPECT_EQ(login.Body.Mail, "alice@example.com");
  EXPECT_EQ(login.Body.Issuer, "accounts.sandbox.example");

  auto accounts = protocol::PostGlobalAccountsOfUserRequest(context(login.SessionID));
  ASSERT_FALSE(accounts.Error) << accounts.Error->Message();
  EXPECT_EQ(accounts.Status, 200);
  EXPECT_NE(accounts.Body.find("ostrel-partner-lab"), std::string::npos) << accounts.Body;

  auto command = protocol::PostCommand(context(login.SessionID, "json"), "ostrel-demo",
                                       {"list", "accounts/available-region", {}});
  ASSERT_FALSE(command.Error) << command.Error->Message();
  EXPECT_EQ(command.Status, 200);
  EXPECT_NE(command.Body.find("eu10"), std::string::npos) << command.Body;

  auto metadata = protocol::FetchCommandMetadata(kReal, server.URL(), "");
  ASSERT_FALSE(metadata.Error) << metadata.Error->Message();
  EXPECT_FALSE(metadata.Metadata.empty());
  EXPECT_FALSE(metadata.Etag.empty());
  EXPECT_EQ(metadata.ServerVersion, "2.64.0");
  auto current = protocol::FetchCommandMetadata(kReal, server.URL(), metadata.Etag);
  ASSERT_FALSE(current.Error) << current.Error->Message();
  EXPECT_EQ(current.Metadata, "");
  EXPECT_EQ(current.Etag, metadata.Etag);

  auto logout = protocol::ExecuteLogout(kReal, login.SessionID, server.URL());
  ASSERT_FALSE(logout.Error) << logout.Error->Message();
  EXPECT_FALSE(logout.SessionExpired);
  auto again = protocol::ExecuteLogout(kReal, login.SessionID, server.URL());
  ASSERT_FALSE(again.Error) << again.Error->Message();
  EXPECT_TRUE(again.SessionExpired);

  const auto requests = server.NewRequests();
  ASSERT_EQ(requests.size(), 8u);
  const std::string agentPrefix = std::string("zorvCLI/") + client::kVersion + " (Linux/";
  for (const auto& r : requests) {
    EXPECT_EQ(header(r, "x-correlationid"), correlationid::CorrelationID()) << text(r, "path");
    EXPECT_EQ(header(r, "user-agent").rfind(agentPrefix, 0), 0u) << header(r, "user-agent");
  }
  // The sandbox's HTTP library drops header fields with empty values, so the
  // empty subdomain and entity tag show as absent here; the raw-socket test
  // of the connection shows that they are sent.
  struct Expected {
    std::string method, path, body, session, subdomain, format, ifNoneMatch;
  } expected[] = {
      {"GET", "/login/" + v(), "", "<absent>", "<absent>", "<absent>", "<absent>"},
      {"POST", "/login/" + v(),
       R"({"customIdp":"","userName":"alice","password":"Sandbox-Alice-1","jwt":""})", "<absent>",
       "<absent>", "<absent>", "<absent>"},
      {"POST", "/client/" + v() + "/globalAccountList", "", login.SessionID, "<absent>", "<absent>",
       "<absent>"},
      {"POST", "/command/" + v() + "/accounts/available-region?list", R"({"paramValues":{}})",
       login.SessionID, "ostrel-demo", "json", "<absent>"},
      {"GET", "/commandMetadata/" + v(), "", "<absent>", "<absent>", "<absent>", "<absent>"},
      {"GET", "/commandMetadata/" + v(), "", "<absent>", "<absent>", "<absent>", metadata.Etag},
      {"POST", "/logout/" + v(), "", login.SessionID, "<absent>", "<absent>", "<absent>"},
      {"POST", "/logout/" + v(), "", login.SessionID, "<absent>", "<absent>", "<absent>"},
  };
  for (size_t i = 0; i < std::size(expected); ++i) {
    const auto& r = requests[i];
    const auto& x = expected[i];
    SCOPED_TRACE(x.path);
    EXPECT_EQ(text(r, "method"), x.method);
    EXPECT_EQ(text(r, "path"), x.path);
    EXPECT_EQ(text(r, "body"), x.body);
    EXPECT_EQ(header(r, "x-tazu-sessionid"), x.session);
    EXPECT_EQ(header(r, "x-tazu-subdomain"), x.subdomain);
    EXPECT_EQ(header(r, "x-tazu-format"), x.format);
    EXPECT_EQ(header(r, "if-none-match"), x.ifNoneMatch);
    if (x.method == "POST") {
      EXPECT_EQ(header(r, "content-type"), "application/json");
    }
  }
}

TEST_P(SandboxTest, AnswersMappedToTheirMessages) {
  const std::string session = login();
  using Call = std::function<usererr::MaybeError()>;
  const Call command = [&] {
    return protocol::PostCommand(context(session), "ostrel-demo",
                                 {"list", "accounts/available-region", {}})
        .Error;
  };
  const Call metadata = [&] {
    return protocol::FetchCommandMetadata(kReal, server.URL(), "").Error;
  };
  const Call passwordLogin = [&] {
    return protocol::ExecuteLogin(kReal, server.URL(), kAlice).Error;
  };
  const Call logout = [&] { return protocol::ExecuteLogout(kReal, session, server.URL()).Error; };
  struct Case {
    std::string rule;
    Call call;
    std::string message;
    usererr::ExitCode exitCode;
    bool correlationID;
    std::string cause;
  } cases[] = {
      {R"({"path":"/command/*","status":401})", command, "Authorization failed",
       usererr::ExitCode::Error, false, ""},
      {R"({"path":"/command/*","status":403})", command, "Authorization failed",
       usererr::ExitCode::Error, false, ""},
      {R"({"path":"/command/*","status":500})", command, "Unexpected server error",
       usererr::ExitCode::Error, true, ""},
      {R"({"path":"/command/*","status":504})", command,
       "Command timed out. Please try again later.", usererr::ExitCode::Error, true, ""},
      {R"({"path":"/command/*","status":418})", command, "Unexpected response code 418",
       usererr::ExitCode::Error, true, ""},
      {R"({"path":"/command/*","status":412})", command, "Unexpected response code 412",
       usererr::ExitCode::Error, true, ""},
      {R"({"path":"/command/*","clientUpdate":true,"serverMessage":"Too old.<br>Update now."})",
       command, "Too old.\nUpdate now.", usererr::ExitCode::Error, false, ""},
      {R"({"path":"/command/*","retryAfter":"40"})", command,
       "The CLI server is currently busy. Please try again later.", usererr::ExitCode::Canceled,
       false, ""},
      {R"({"path":"/command/*","status":429})", command,
       "The CLI server is currently busy. Please try again later.", usererr::ExitCode::Canceled,
       false, ""},
      {R"({"path":"/command/*","backendStatus":"two hundred"})", command,
       "Could not parse backend status in header", usererr::ExitCode::Error, false, ""},
      {R"({"path":"/command/*","redirect":"https://elsewhere.example.com/"})", command,
       "Error while sending command to server", usererr::ExitCode::Error, false,
       "Redirect is not supported"},
      // Twice: a request on a reused connection that the server closes without
      // an answer is sent once more over a new connection.
      {R"({"path":"/command/*","drop":true,"count":2})", command,
       "Error while sending command to server", usererr::ExitCode::Error, false, ""},
      {R"({"path":"/commandMetadata/*","status":404})", metadata, "Unexpected response code 404",
       usererr::ExitCode::Error, true, ""},
      {R"({"path":"/commandMetadata/*","retryAfter":"1"})", metadata,
       "Unexpected response code 429", usererr::ExitCode::Error, true, ""},
      {R"({"path":"/commandMetadata/*","redirect":"/elsewhere"})", metadata,
       "Error loading commands from server", usererr::ExitCode::Error, true,
       "Redirect is not supported"},
      {R"({"path":"/commandMetadata/*","clientUpdate":true,"serverMessage":"Update"})", metadata,
       "Update", usererr::ExitCode::Error, false, ""},
      {R"({"method":"POST","path":"/login/*","status":204})", passwordLogin, "",
       usererr::ExitCode::Canceled, false, ""},
      {R"({"method":"POST","path":"/login/*","status":401})", passwordLogin,
       "Login failed. Check your credentials.", usererr::ExitCode::Failed, false, ""},
      {R"({"method":"POST","path":"/login/*","status":501})", passwordLogin,
       "Could not log in to CLI server.", usererr::ExitCode::Error, false, ""},
      {R"({"method":"POST","path":"/login/*","status":504})", passwordLogin,
       "Login timed out. Please try again later.", usererr::ExitCode::Error, true, ""},
      {R"({"method":"POST","path":"/login/*","retryAfter":"40"})", passwordLogin,
       "The CLI server is currently busy. Please try again later.", usererr::ExitCode::Canceled,
       false, ""},
      {R"({"method":"POST","path":"/login/*","body":"<html>"})", passwordLogin,
       "Could not parse login response", usererr::ExitCode::Error, false, ""},
      {R"({"path":"/logout/*","status":504})", logout, "Logout timed out. Please try again later.",
       usererr::ExitCode::Error, true, ""},
      {R"({"path":"/logout/*","retryAfter":"1"})", logout, "Unexpected error during logout",
       usererr::ExitCode::Error, true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rule);
    server.Fault(c.rule);
    const auto error = c.call();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->Message(), c.message);
    EXPECT_EQ(error->ExitCode(), c.exitCode);
    EXPECT_EQ(error->WithCorrelationID(), c.correlationID);
    if (!c.cause.empty()) {
      ASSERT_NE(error->Cause(), nullptr);
      EXPECT_EQ(error->Cause()->Message(), c.cause);
    }
  }
}

TEST_P(SandboxTest, TooManyRequestsIsRetriedWithinTheLimit) {
  const std::string session = login();
  server.NewRequests();
  server.Fault(R"({"path":"/command/*","retryAfter":"1","serverMessage":"Busy"})");
  auto r = protocol::PostCommand(context(session), "ostrel-demo",
                                 {"list", "accounts/available-region", {}});
  ASSERT_FALSE(r.Error) << r.Error->Message();
  EXPECT_EQ(r.Status, 200);
  EXPECT_EQ(r.ServerMessage.value, "");
  auto requests = server.NewRequests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].Find("status")->AsNumber(), 429);
  EXPECT_EQ(requests[1].Find("status")->AsNumber(), 200);
  EXPECT_EQ(text(requests[0], "body"), text(requests[1], "body"));

  // With a limit of two seconds the second wait of one second no longer fits.
  protocol::MaxRetryDurationSeconds = 2;
  server.Fault(R"({"path":"/command/*","retryAfter":"1","count":0})");
  r = protocol::PostCommand(context(session), "ostrel-demo",
                            {"list", "accounts/available-region", {}});
  ASSERT_TRUE(r.Error);
  EXPECT_EQ(r.Error->ExitCode(), usererr::ExitCode::Canceled);
  EXPECT_EQ(server.NewRequests().size(), 2u);
  server.Control("DELETE", "faults");

  // "Retry-After: 0" is still a wait of a second: two requests in two seconds.
  server.Fault(R"({"path":"/command/*","retryAfter":"0","count":0})");
  r = protocol::PostCommand(context(session), "ostrel-demo",
                            {"list", "accounts/available-region", {}});
  ASSERT_TRUE(r.Error);
  EXPECT_EQ(r.Error->ExitCode(), usererr::ExitCode::Canceled);
  EXPECT_EQ(server.NewRequests().size(), 2u);
  server.Control("DELETE", "faults");
}

TEST_P(SandboxTest, HugeAnswersAndSlowAnswers) {
  const std::string session = login();
  server.Fault(R"({"path":"/command/*","bodySize":25000000})");
  auto r = protocol::PostCommand(context(session), "ostrel-demo",
                                 {"list", "accounts/available-region", {}});
  ASSERT_FALSE(r.Error) << r.Error->Message();
  EXPECT_EQ(r.Body.size(), 25000000u);

  server.Fault(R"({"method":"POST","path":"/login/*","delayMs":1500})");
  auto slow = protocol::ExecuteLogin(kReal, server.URL(), kAlice);
  ASSERT_FALSE(slow.Error) << slow.Error->Message();
  EXPECT_FALSE(slow.SessionID.empty());
}

INSTANTIATE_TEST_SUITE_P(HttpAndHttps, SandboxTest, ::testing::Bool(), [](const auto& param_info) {
  return param_info.param ? "https" : "http";
});

}  // namespace
}  // namespace zorv::e2e
