#include "interactive/wait/wait.h"

#include <gtest/gtest.h>

#include "interactive/wait/fixture_for_test.h"
#include "support/localize/localize.h"
#include "support/testing/trace_capture.h"

namespace zorv::wait {
namespace {

using namespace std::chrono_literals;

double seconds(Duration d) { return std::chrono::duration<double>(d).count(); }

protocol::CommandExecutionResponse answer(int status, std::string body = "") {
  protocol::CommandExecutionResponse r;
  r.Status = status;
  r.Body = std::move(body);
  return r;
}

class WaitForAsyncCommandTest : public ::testing::Test {
 protected:
  WaitForAsyncCommandTest() : configuration_(command::testing::TargetConfiguration()) {}

  WaitOutcome run(std::string_view timeout,
                  const std::vector<std::string>& arguments = {"get", "jobs/job", "--id", "G1"}) {
    command::Execution execution("get", "jobs/job", false, testing::StatusDefinition());
    command::ExecutionServices reading;
    reading.configuration = configuration_.get();
    return WaitForAsyncCommand(arguments, execution, config_, server_.services(reading), timeout);
  }

  std::unique_ptr<configuration::mutableConfiguration> configuration_;
  command::WaitConfiguration config_{.Command = "get jobs/job --id {.guid}",
                                     .SuccessStatusCodes = {200},
                                     .ErrorStatusCodes = {409},
                                     .OkBooleanQuery = "",
                                     .ErrorBooleanQuery = ""};
  testing::FakeServer server_;
};

TEST_F(WaitForAsyncCommandTest, PollsAtTheIntervalUntilTheDeadline) {
  const struct {
    const char* timeout;
    std::vector<Duration> pauses;
  } cases[] = {
      {"60s", {15s, 15s, 15s, 15s}},
      {"70s", {15s, 15s, 15s, 15s, 10s}},
      {"5s", std::vector<Duration>(50, 100ms)},
  };
  SetMinAllowedWaitDuration(0s);
  for (const auto& c : cases) {
    server_ = {};
    testsupport::TraceCapture trace;
    WaitOutcome outcome = run(c.timeout);
    EXPECT_EQ(server_.pauses, c.pauses) << c.timeout;
    EXPECT_EQ(server_.requests.size(), c.pauses.size());
    ASSERT_TRUE(outcome.error) << c.timeout;
    EXPECT_EQ(outcome.error->Message(), "Wait for asynchronous command timed out.");
    EXPECT_EQ(outcome.error->ExitCode(), usererr::ExitCode::Canceled);
    EXPECT_EQ(outcome.lastResponse.Status, 202);
    EXPECT_EQ(outcome.formatter, nullptr);  // the last answer has no body
    EXPECT_TRUE(trace.Contains("Waiting " + localize::FormatFloatG(seconds(c.pauses[0])) +
                               " seconds to check"))
        << c.timeout;
  }
  EXPECT_EQ(localize::FormatFloatG(0.1), "0.1");
  SetMinAllowedWaitDuration(kDefaultMinAllowedWaitDuration);

  testsupport::TraceCapture trace;
  server_ = {};
  run("70s");
  const std::vector<std::string>& messages = trace.Lines();
  EXPECT_EQ(std::count(messages.begin(), messages.end(),
                       "Waiting 15 seconds to check for completion of asynchronous command..."),
            4);
  EXPECT_EQ(messages.back(),
            "Waiting 10 seconds to check for completion of asynchronous command...");
  ASSERT_FALSE(server_.requests.empty());
  EXPECT_EQ(server_.requests[0].Action, "get");
  EXPECT_EQ(server_.requests[0].QualifiedType, "jobs/job");
  EXPECT_EQ(server_.requests[0].ParameterValues,
            (std::map<std::string, std::string>{{"id", "G1"}}));
}

TEST_F(WaitForAsyncCommandTest, StatusesAndQueriesEndTheWait) {
  const struct {
    const char* name;
    std::vector<int> success;
    std::vector<int> error;
    const char* okQuery;
    const char* errorQuery;
    std::vector<protocol::CommandExecutionResponse> answers;
    size_t polls;
    int exitCode;  // 0: success
    const char* trace;
  } cases[] = {
      {"success code",
       {200},
       {409},
       "",
       "",
       {answer(202), answer(200)},
       2,
       0,
       "Wait stopped due to status code 200 returned."},
      {"error code",
       {200},
       {409},
       "",
       "",
       {answer(409)},
       1,
       2,
       "Wait stopped due to status code 409 returned."},
      {"success wins",
       {200},
       {200},
       "",
       "",
       {answer(200)},
       1,
       0,
       "Wait stopped due to status code 200 returned."},
      {"ok query",
       {},
       {},
       ".done",
       ".failed",
       {answer(202, R"({"done":false})"), answer(202, R"({"done":"True"})")},
       2,
       0,
       "Wait stopped due to boolean query '.done' returning true."},
      {"ok query 1",
       {},
       {},
       ".done",
       ".failed",
       {answer(202, R"({"done":1})")},
       1,
       0,
       "Wait stopped due to boolean query '.done' returning true."},
      {"error query",
       {},
       {},
       ".done",
       ".state == \"FAILED\"",
       {answer(202, R"({"state":"RUNNING"})"), answer(202, R"({"state":"FAILED"})")},
       2,
       2,
       "Wait stopped due to boolean query '.state == \"FAILED\"' returning true."},
      {"ok before error query",
       {},
       {},
       ".done",
       ".done",
       {answer(202, R"({"done":"t"})")},
       1,
       0,
       "Wait stopped due to boolean query '.done' returning true."},
      {"empty body skips",
       {},
       {},
       ".done",
       "",
       {answer(202), answer(202, R"({"done":true})")},
       2,
       0,
       "Wait command did not return a response body, wait check skipped."},
      {"not JSON", {}, {}, "", ".failed", {answer(202, "<html>")}, 1, 1, ""},
      {"status before queries", {200}, {}, ".done", "", {answer(200, "<html>")}, 1, 0, ""},
      {"other spellings are false",
       {},
       {},
       ".done",
       "",
       {answer(202, R"({"done":"yes"})"), answer(202, R"({"done":"TRUE"})")},
       2,
       0,
       ""},
  };
  for (const auto& c : cases) {
    server_ = {};
    server_.answers.assign(c.answers.begin(), c.answers.end());
    config_.SuccessStatusCodes = c.success;
    config_.ErrorStatusCodes = c.error;
    config_.OkBooleanQuery = c.okQuery;
    config_.ErrorBooleanQuery = c.errorQuery;
    testsupport::TraceCapture trace;
    WaitOutcome outcome = run("10m");
    EXPECT_EQ(server_.requests.size(), c.polls) << c.name;
    EXPECT_EQ(outcome.lastResponse.Body, c.answers[c.polls - 1].Body) << c.name;
    if (c.exitCode == 0) {
      EXPECT_FALSE(outcome.error) << c.name << ": " << outcome.error->Message();
    } else {
      ASSERT_TRUE(outcome.error) << c.name;
      EXPECT_EQ(usererr::ToInt(outcome.error->ExitCode()), c.exitCode) << c.name;
      EXPECT_EQ(outcome.error->Message(),
                c.exitCode == 2
                    ? "Wait for asynchronous command failed."
                    : "Wait for asynchronous command failed due to invalid response from wait "
                      "command.")
          << c.name;
    }
    if (*c.trace != '\0') {
      EXPECT_TRUE(trace.Contains(c.trace)) << c.name;
    }
  }
}

TEST_F(WaitForAsyncCommandTest, ARequestErrorEndsTheWaitWithIt) {
  protocol::CommandExecutionResponse failed;
  failed.Error = usererr::NewErrorS("connection refused");
  server_.answers = {answer(202), failed};
  WaitOutcome outcome = run("10m");
  EXPECT_EQ(server_.requests.size(), 2u);
  ASSERT_TRUE(outcome.error);
  EXPECT_EQ(outcome.error->Message(), "connection refused");
}

TEST_F(WaitForAsyncCommandTest, ProblemsBeforeTheFirstPollAreReturned) {
  WaitOutcome outcome = run("10");
  ASSERT_TRUE(outcome.error);
  EXPECT_EQ(outcome.error->ExitCode(), usererr::ExitCode::Failed);
  EXPECT_EQ(outcome.error->Message(),
            "Invalid wait timeout format '10'. Use format like '10m' or '2h'");

  outcome = run("10m", {"get", "jobs/job", "--unknown", "1"});
  ASSERT_TRUE(outcome.error);
  EXPECT_EQ(outcome.error->ExitCode(), usererr::ExitCode::Error);
  EXPECT_TRUE(server_.requests.empty());
  EXPECT_TRUE(server_.pauses.empty());
}

TEST_F(WaitForAsyncCommandTest, TheFormatterFollowsTheLastAnswersStatus) {
  server_.answers = {answer(200, R"({"state":"DONE"})")};
  WaitOutcome outcome = run("10m");
  ASSERT_NE(outcome.formatter, nullptr);
  EXPECT_TRUE(outcome.formatter->HasRawRendering());

  // A status no entry lists gets the entry without renderings.
  server_ = {};
  config_.ErrorStatusCodes = {500};
  server_.answers = {answer(500, R"({"state":"BROKEN"})")};
  outcome = run("10m");
  ASSERT_NE(outcome.formatter, nullptr);
  EXPECT_FALSE(outcome.formatter->HasRawRendering());
}

class FixedFormatter : public format::Formatter {
 public:
  explicit FixedFormatter(bool raw) : raw_(raw) {}
  std::string Format(std::string_view) const override { return "formatted"; }
  bool HasRawRendering() const override { return raw_; }

 private:
  bool raw_;
};

TEST(RenderWaitResponse, RawRenderingsShowTheBodyUnlessJsonWasAsked) {
  const FixedFormatter raw(true);
  const FixedFormatter table(false);
  EXPECT_EQ(RenderWaitResponse(false, "{}", nullptr), "{}");
  EXPECT_EQ(RenderWaitResponse(true, "{}", nullptr), "{}");
  EXPECT_EQ(RenderWaitResponse(false, "{}", &raw), "{}");
  EXPECT_EQ(RenderWaitResponse(true, "{}", &raw), "formatted");
  EXPECT_EQ(RenderWaitResponse(false, "{}", &table), "formatted");
  EXPECT_EQ(RenderWaitResponse(true, "{}", &table), "formatted");
}

}  // namespace
}  // namespace zorv::wait
