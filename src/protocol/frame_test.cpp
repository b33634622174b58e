#include "protocol/frame.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "platform/environment.h"
#include "protocol/scripted_transport.h"
#include "protocol/user_agent.h"
#include "support/client/version.h"
#include "support/correlationid/correlationid.h"
#include "support/logger/logger.h"

namespace zorv::protocol {
namespace {

const std::string kURL = "https://cli.example.com/command/v1/accounts/subaccount?list";

class DoPostTest : public ::testing::Test {
 protected:
  void TearDown() override { MaxRetryDurationSeconds = kDefaultMaxRetryDurationSeconds; }
  CommandExecutionResponse post(const PostHeaders& headers = {"session-1", "sub-1", ""}) {
    return doPost(connection, kURL, R"({"paramValues":{}})", headers);
  }
  ScriptedTransport transport;
  FakeClock clock;
  const Connection connection{transport, clock};
};

TEST_F(DoPostTest, StatusMapping) {
  using H = std::vector<std::pair<std::string, std::string>>;
  struct Case {
    int status;
    H headers;
    std::string message;  // empty: no error
    usererr::ExitCode exitCode;
    bool correlationID;
  } cases[] = {
      {200, {{"X-TAZU-Backend-Status", "201"}}, "", usererr::ExitCode::Ok, false},
      {401, {}, "Authorization failed", usererr::ExitCode::Error, false},
      {403, {}, "Authorization failed", usererr::ExitCode::Error, false},
      {429,
       {},
       "The CLI server is currently busy. Please try again later.",
       usererr::ExitCode::Canceled,
       false},
      {429,
       {{"Retry-After", "Wed, 21 Oct 2015 07:28:00 GMT"}},
       "The CLI server is currently busy. Please try again later.",
       usererr::ExitCode::Canceled,
       false},
      {500, {}, "Unexpected server error", usererr::ExitCode::Error, true},
      {504, {}, "Command timed out. Please try again later.", usererr::ExitCode::Error, true},
      {201, {}, "Unexpected response code 201", usererr::ExitCode::Error, true},
      {204, {}, "Unexpected response code 204", usererr::ExitCode::Error, true},
      {304, {}, "Unexpected response code 304", usererr::ExitCode::Error, true},
      {302, {}, "Unexpected response code 302", usererr::ExitCode::Error, true},
      {404, {}, "Unexpected response code 404", usererr::ExitCode::Error, true},
      {599, {}, "Unexpected response code 599", usererr::ExitCode::Error, true},
      {412,
       {{"X-TAZU-Client-Update", "required"}},
       "Unexpected response code 412",
       usererr::ExitCode::Error,
       true},
      {412,
       {{"x-tazu-client-update", "Required"}, {"X-TAZU-Server-Message", "Too old.<br>Update."}},
       "Too old.\nUpdate.",
       usererr::ExitCode::Error,
       false},
      {412,
       {{"X-TAZU-Client-Update", "Required"}, {"X-TAZU-Server-Message", "Old\x1b]0;x\x07"}},
       "Old\\u001b]0;x\\u0007",
       usererr::ExitCode::Error,
       false},
      // Without a message of the server the user is still told why.
      {412,
       {{"X-TAZU-Client-Update", "Required"}},
       "This version of the zorv CLI is no longer supported by the CLI server. Please update "
       "your client.",
       usererr::ExitCode::Error,
       false},
      {200,
       {{"X-TAZU-Backend-Status", "abc"}},
       "Could not parse backend status in header",
       usererr::ExitCode::Error,
       false},
      {200,
       {{"X-TAZU-Backend-Status", "99999999999"}},
       "Could not parse backend status in header",
       usererr::ExitCode::Error,
       false},
  };
  for (const auto& c : cases) {
    transport.Answer(c.status, c.headers);
    const auto r = post();
    const std::string label = std::to_string(c.status) + " " + c.message;
    if (c.message.empty()) {
      EXPECT_FALSE(r.Error) << label << ": " << r.Error->Message();
      continue;
    }
    ASSERT_TRUE(r.Error) << label;
    EXPECT_EQ(r.Error->Message(), c.message) << label;
    EXPECT_EQ(r.Error->ExitCode(), c.exitCode) << label;
    EXPECT_EQ(r.Error->WithCorrelationID(), c.correlationID) << label;
    // A too-old client's error is the server's message: it is not passed on
    // a second time.
    if (c.status == 412 && !c.correlationID) {
      EXPECT_EQ(r.ServerMessage.value, "") << label;
    }
  }
  EXPECT_TRUE(clock.Sleeps().empty());
}

TEST_F(DoPostTest, SuccessfulAnswerCarriesBackendFieldsAndServerMessage) {
  transport.Answer(200,
                   {{"x-tazu-backend-status", "404"},
                    {"X-Tazu-Backend-Message", "not found"},
                    {"X-TAZU-BACKEND-MEDIATYPE", "application/json"},
                    {"X-TAZU-Server-Message", "Maintenance tonight<br>Plan ahead"}},
                   R"({"error":"none"})");
  const auto r = post();
  ASSERT_FALSE(r.Error);
  EXPECT_EQ(r.Status, 404);
  EXPECT_EQ(r.Message, "not found");
  EXPECT_EQ(r.MediaType, "application/json");
  EXPECT_EQ(r.Body, R"({"error":"none"})");
  EXPECT_EQ(r.ServerMessage.value, "Maintenance tonight<br>Plan ahead");

  transport.Answer(200, {}, "plain");
  const auto bare = post();
  ASSERT_FALSE(bare.Error);
  EXPECT_EQ(bare.Status, 0);
  EXPECT_EQ(bare.Message, "");
  EXPECT_EQ(bare.MediaType, "");
  EXPECT_EQ(bare.Body, "plain");
}

TEST_F(DoPostTest, ServerMessageKeptWithErrors) {
  transport.Answer(500, {{"X-TAZU-Server-Message", "We are on it"}});
  const auto r = post();
  ASSERT_TRUE(r.Error);
  EXPECT_EQ(r.ServerMessage.value, "We are on it");
}

TEST_F(DoPostTest, BrokenBodyIsAReadError) {
  Response truncated;
  truncated.StatusCode = 200;
  truncated.Body = "{\"par";
  truncated.BodyError = usererr::Error::Technical("transfer closed with 100 bytes remaining");
  transport.Answer(truncated);
  const auto r = post();
  ASSERT_TRUE(r.Error);
  EXPECT_EQ(r.Error->Message(),
            "Unexpected error while reading server response (transfer closed with 100 bytes "
            "remaining)");
  EXPECT_EQ(r.Error->ExitCode(), usererr::ExitCode::Error);
}

TEST_F(DoPostTest, RequestHeaders) {
  transport.Answer(200).Answer(200);
  post({"session-1", "sub-1", ""});
  const Request& plain = transport.Last();
  EXPECT_EQ(plain.Method, "POST");
  EXPECT_EQ(plain.URL, kURL);
  EXPECT_EQ(plain.Body, R"({"paramValues":{}})");
  EXPECT_EQ(plain.Header.Get("X-TAZU-SessionId"), "session-1");
  EXPECT_EQ(plain.Header.Get("X-TAZU-Subdomain"), "sub-1");
  EXPECT_EQ(plain.Header.Get("Content-Type"), "application/json");
  EXPECT_EQ(plain.Header.Get("X-CorrelationId"), correlationid::CorrelationID());
  EXPECT_EQ(
      plain.Header.Get("User-Agent").rfind(std::string("zorvCLI/") + client::kVersion + " (", 0),
      0u);
  EXPECT_FALSE(plain.Header.Has("X-TAZU-Format"));
  // A command's answer may be large: its body goes into huge pages.
  EXPECT_TRUE(plain.LargeBodyInHugePages);

  post({"", "", "json"});
  const Request& formatted = transport.Last();
  EXPECT_EQ(formatted.Header.Get("X-TAZU-Format"), "json");
  // Empty session and subdomain are still sent.
  ASSERT_TRUE(formatted.Header.Find("X-TAZU-SessionId"));
  ASSERT_TRUE(formatted.Header.Find("X-TAZU-Subdomain"));
}

TEST_F(DoPostTest, RetriesTooManyRequestsWithinTheLimit) {
  transport.Answer(429, {{"Retry-After", "5"}})
      .Answer(200, {{"X-TAZU-Backend-Status", "200"}}, "[]");
  const auto r = post();
  ASSERT_FALSE(r.Error);
  EXPECT_EQ(r.Status, 200);
  EXPECT_EQ(transport.Sent().size(), 2u);
  EXPECT_EQ(clock.Sleeps(), std::vector<int>{5});
  EXPECT_EQ(transport.Sent()[1].Body, transport.Sent()[0].Body);
}

TEST_F(DoPostTest, RetryLimitCountsFromTheFirstAttempt) {
  // 0 + 10 < 30, 10 + 10 < 30, then 20 + 10 reaches the limit.
  for (int i = 0; i < 4; ++i) transport.Answer(429, {{"Retry-After", "10"}});
  const auto r = post();
  ASSERT_TRUE(r.Error);
  EXPECT_EQ(r.Error->Message(), "The CLI server is currently busy. Please try again later.");
  EXPECT_EQ(r.Error->ExitCode(), usererr::ExitCode::Canceled);
  EXPECT_EQ(clock.Sleeps(), (std::vector<int>{10, 10}));
  EXPECT_EQ(transport.Sent().size(), 3u);
}

TEST_F(DoPostTest, RetriesWaitAtLeastASecond) {
  // "Retry-After: 0" must not make the client ask in a tight loop.
  for (int i = 0; i < 40; ++i) transport.Answer(429, {{"Retry-After", "0"}});
  const auto r = post();
  ASSERT_TRUE(r.Error);
  EXPECT_EQ(r.Error->ExitCode(), usererr::ExitCode::Canceled);
  EXPECT_EQ(clock.Sleeps(), std::vector<int>(29, 1));
  EXPECT_EQ(transport.Sent().size(), 30u);
}

TEST_F(DoPostTest, RetryAfterBeyondTheLimitOrInvalidGivesUpAtOnce) {
  for (const char* value : {"40", "30", "-1", "1.5", "", "99999999999999999999"}) {
    transport.Answer(429, {{"Retry-After", value}});
    const auto r = post();
    ASSERT_TRUE(r.Error) << value;
    EXPECT_EQ(r.Error->ExitCode(), usererr::ExitCode::Canceled) << value;
  }
  EXPECT_TRUE(clock.Sleeps().empty());
}

TEST_F(DoPostTest, ElapsedTimeWithFractionsCounts) {
  const double start = clock.Now();
  Response busy;
  busy.StatusCode = 429;
  busy.Header.Add("Retry-After", "29");
  clock.Advance(0.9);
  EXPECT_EQ(checkRetry(busy, start, clock.Now()), 29);
  clock.Advance(0.2);
  EXPECT_EQ(checkRetry(busy, start, clock.Now()), std::nullopt);
  MaxRetryDurationSeconds = 60;
  EXPECT_EQ(checkRetry(busy, start, clock.Now()), 29);
}

TEST_F(DoPostTest, TransportFailuresAndRedirects) {
  struct Case {
    std::function<void()> script;
    std::string cause;
  } cases[] = {
      {[&] { transport.Fail("Connection refused"); }, "Connection refused"},
      {[&] {
         transport.Answer(302, {{"Location", "https://elsewhere.example.com/"}});
       },
       "Redirect is not supported"},
      {[&] {
         transport.Answer(308, {{"location", "/v2"}});
       },
       "Redirect is not supported"},
  };
  for (const auto& c : cases) {
    c.script();
    const auto r = post();
    ASSERT_TRUE(r.Error) << c.cause;
    EXPECT_EQ(r.Error->Message(), "Error while sending command to server");
    EXPECT_EQ(r.Error->ExitCode(), usererr::ExitCode::Error);
    ASSERT_NE(r.Error->Cause(), nullptr);
    EXPECT_EQ(r.Error->Cause()->Message(), c.cause);
  }
}

TEST_F(DoPostTest, ControlCharactersInHeaderValuesAreNeverSent) {
  const auto r = post({"session", "sub\r\nX-Injected: 1", ""});
  ASSERT_TRUE(r.Error);
  EXPECT_EQ(r.Error->Message(), "Error while sending command to server");
  EXPECT_TRUE(transport.Sent().empty());
}

TEST_F(DoPostTest, UnparsableURLIsAPreparationError) {
  for (const char* url : {"", "https://cli.example.com:99999/x", "https://exa mple.com/x"}) {
    const auto r = doPost(connection, url, "{}", {});
    ASSERT_TRUE(r.Error) << url;
    EXPECT_EQ(r.Error->Message(), "Error while preparing request") << url;
    EXPECT_NE(r.Error->Cause(), nullptr) << url;
  }
  EXPECT_TRUE(transport.Sent().empty());
}

TEST_F(DoPostTest, SessionIdentifierNeverInTheTrace) {
  std::string trace;
  logger::ConfigureLogging(true);
  logger::SetSinkForTest([&](std::string_view line) { trace += line; });
  transport.Answer(200);
  post({"very-secret-session", "sub-1", "json"});
  logger::SetSinkForTest(nullptr);
  logger::ConfigureLogging(false);
  EXPECT_EQ(trace.find("very-secret-session"), std::string::npos) << trace;
  EXPECT_NE(trace.find("Command execution request:\nPOST " + kURL), std::string::npos) << trace;
  EXPECT_NE(trace.find("X-TAZU-Subdomain: sub-1"), std::string::npos) << trace;
  EXPECT_NE(trace.find("Adding correlation ID " + correlationid::CorrelationID() +
                       " and sending request to " + kURL),
            std::string::npos);
  EXPECT_NE(trace.find("Received response 200 from request " + kURL), std::string::npos);
  // The traced copy leaves the request itself intact.
  EXPECT_EQ(transport.Last().Header.Get("X-TAZU-SessionId"), "very-secret-session");
}

TEST(MaxRetryDurationTest, OnlyIntegersReplaceTheLimit) {
  struct Case {
    const char* value;
    int expected;
  } cases[] = {{nullptr, 30}, {"abc", 30}, {"", 30}, {"12s", 30},
               {"12", 12},    {"+7", 7},   {"0", 0}, {"-3", -3}};
  for (const auto& c : cases) {
    MaxRetryDurationSeconds = kDefaultMaxRetryDurationSeconds;
    SetMaxRetryDurationSeconds(c.value);
    EXPECT_EQ(MaxRetryDurationSeconds, c.expected) << (c.value ? c.value : "unset");
  }
  MaxRetryDurationSeconds = kDefaultMaxRetryDurationSeconds;
}

TEST(UserAgentTest, Forms) {
  EXPECT_EQ(*BuildUserAgent("1.2.3", "Linux/amd64, Debian GNU/Linux", ""),
            "zorvCLI/1.2.3 (Linux/amd64, Debian GNU/Linux)");
  EXPECT_EQ(*BuildUserAgent("DEV", "Linux/arm64", "CI Runner 7"),
            "zorvCLI/DEV (Linux/arm64; CI Runner 7)");
  for (const char* bad :
       {"with-dash", "x;y", "exactly thirty one characters!!", "a234567890123456789012345678901"}) {
    auto agent = BuildUserAgent("1.2.3", "Linux/amd64", bad);
    ASSERT_FALSE(agent) << bad;
    EXPECT_EQ(agent.error().Message(),
              "User agent comment read from environment variable ZORV_CLI_USERAGENT_COMMENT "
              "should match ^[a-zA-Z0-9 ]{1,30}$");
  }
  EXPECT_TRUE(BuildUserAgent("1", "x", "a23456789012345678901234567890"));
}

// The user agent is worked out once per process, so each case runs in a
// fresh process of its own (the death-test machinery), where the comment is
// set before the first request.
TEST(UserAgentDeathTest, InvalidCommentIsAnErrorOfTheRequestNotAnExit) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string expected =
      "User agent comment read from environment variable ZORV_CLI_USERAGENT_COMMENT should "
      "match ^[a-zA-Z0-9 ]{1,30}$";
  EXPECT_EXIT(
      {
        platform::SetEnvironment("ZORV_CLI_USERAGENT_COMMENT", "not-allowed");
        ScriptedTransport transport;
        FakeClock clock;
        const Connection connection((Connection{transport, clock}));
        transport.Answer(200);
        transport.Answer(200);
        const CommandExecutionResponse first = doPost(connection, kURL, "{}", {});
        const CommandExecutionResponse second = doPost(connection, kURL, "{}", {});
        // The error itself, not wrapped in the endpoint's sending error, on
        // every request, and nothing went out.
        const bool asExpected = first.Error && first.Error->Message() == expected &&
                                first.Error->ExitCode() == usererr::ExitCode::Error &&
                                first.Error->Cause() == nullptr && second.Error &&
                                second.Error->Message() == expected && transport.Sent().empty();
        std::fprintf(stderr, "%s\n", first.Error ? first.Error->Message().c_str() : "no error");
        std::exit(asExpected ? 0 : 7);
      },
      ::testing::ExitedWithCode(0), "User agent comment");
}

}  // namespace
}  // namespace zorv::protocol
