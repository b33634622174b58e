#include "interactive/wait/run.h"

#include <gtest/gtest.h>

#include "interactive/wait/fixture_for_test.h"
#include "interactive/wait/status_line.h"
#include "support/options/options.h"
#include "terminal/console/console.h"
#include "terminal/printer/stream.h"

namespace zorv::wait {
namespace {

class WaitStepTest : public ::testing::Test {
 protected:
  WaitStepTest() : configuration_(command::testing::TargetConfiguration()) {
    console_.UseStreams(&out_, &err_);
    command::Definition start;
    start.Parameters["name"] = command::testing::Param({"--name"});
    start.Parameters["wait"] = command::testing::Param({"--wait"});
    start.WaitConfiguration = {.Command = "get jobs/job --id {.guid}",
                               .SuccessStatusCodes = {200},
                               .ErrorStatusCodes = {409},
                               .OkBooleanQuery = "",
                               .ErrorBooleanQuery = ""};
    execution_ = std::make_unique<command::Execution>("create", "jobs/job", false, start);
    first_.Status = 202;
    first_.Body = R"({"guid":"G1"})";
    first_.ServerMessage.value = "maintenance tonight";
  }
  ~WaitStepTest() override { options::ResetForTest(); }

  // The run for a user who asked for `userFormat`; the wait leaves the
  // format option as it found it.
  result::RunResult run(const std::string& userFormat, std::string wait = "10m",
                        bool statusLine = false, console::Console* shownOn = nullptr) {
    options::RunOptions.Format = userFormat;
    command::ExecutionServices reading;
    reading.configuration = configuration_.get();
    const command::ParameterValueAccessor values =
        command::ParameterValueAccessor::FromValues({{"name", "n"}, {"wait", wait}});
    const AsyncCall call{execution_.get(), &values, userFormat, "compatible only", &first_};
    Services services = server_.services(reading);
    services.statusLine = statusLine;
    if (shownOn != nullptr) services.console = shownOn;
    return waitForAsyncCommand(
        call, [] { return testing::Catalogue(); }, services);
  }

  static protocol::CommandExecutionResponse done() {
    protocol::CommandExecutionResponse r;
    r.Status = 200;
    r.Body = R"({"state":"DONE"})";
    return r;
  }

  std::unique_ptr<configuration::mutableConfiguration> configuration_;
  std::unique_ptr<command::Execution> execution_;
  protocol::CommandExecutionResponse first_;
  testing::FakeServer server_;
  printer::BufferStream out_;
  // A terminal: the status line's sequences stay.
  printer::BufferStream err_{theme::style::ColorProfile::TrueColor};
  console::Console console_;
  console::Binding bound_{console_};
};

TEST_F(WaitStepTest, OnlyCallsWithAWaitValueAndAPollingCommandWait) {
  const command::Definition& definition = execution_->Definition();
  command::Definition noPolling = definition;
  noPolling.WaitConfiguration.Command = "";
  const auto withWait = command::ParameterValueAccessor::FromValues({{"wait", "10m"}});
  const auto withoutWait = command::ParameterValueAccessor::FromValues({{"name", "n"}});
  EXPECT_TRUE(CallWaits(definition, withWait));
  EXPECT_FALSE(CallWaits(definition, withoutWait));
  EXPECT_FALSE(CallWaits(noPolling, withWait));
}

TEST_F(WaitStepTest, PrintsTheHintAndTheLastAnswerAndRestoresTheFormat) {
  server_.answers = {done()};
  const result::RunResult r = run("");
  EXPECT_EQ(r.ExitCode(), usererr::ExitCode::Ok);
  EXPECT_EQ(r.OutputText(), "");
  EXPECT_EQ(r.ErrorText(), "compatible only");
  EXPECT_EQ(r.ServerMessage(), "maintenance tonight");
  EXPECT_EQ(err_.str(),
            "Command accepted. Waiting for completion, polling status with zorv get jobs/job "
            "--id G1 ...\n");
  // The raw rendering shows the body as it came, after an empty line.
  EXPECT_EQ(out_.str(), "\n{\"state\":\"DONE\"}\n");
  EXPECT_EQ(options::RunOptions.Format, "");
  ASSERT_EQ(server_.requests.size(), 1u);
  EXPECT_EQ(server_.requests[0].ParameterValues.at("id"), "G1");
}

TEST_F(WaitStepTest, ShowsItsOutputOnTheConsoleOfItsServicesNotTheBoundOne) {
  printer::BufferStream out;
  printer::BufferStream err;
  console::Console runConsole;
  runConsole.UseStreams(&out, &err);
  server_.answers = {done()};
  ASSERT_EQ(run("", "10m", false, &runConsole).ExitCode(), usererr::ExitCode::Ok);
  EXPECT_EQ(err.str(),
            "Command accepted. Waiting for completion, polling status with zorv get jobs/job "
            "--id G1 ...\n");
  EXPECT_EQ(out.str(), "\n{\"state\":\"DONE\"}\n");
  EXPECT_EQ(out_.str(), "");
  EXPECT_EQ(err_.str(), "");
}

TEST_F(WaitStepTest, TheStatusLineIsRedrawnEverySecondAndErasedBeforeTheAnswer) {
  protocol::CommandExecutionResponse busy;
  busy.Status = 202;
  server_.answers = {busy, done()};
  const result::RunResult r = run("", "2m", true);
  EXPECT_EQ(r.ExitCode(), usererr::ExitCode::Ok);
  // A two-minute wait polls every 15 seconds; the line shows every second.
  const std::string hint =
      "Command accepted. Waiting for completion, polling status with zorv get jobs/job "
      "--id G1 ...\n";
  std::string want = hint + "\r\x1b[2KWaiting for create jobs/job: no status yet, 0s elapsed";
  for (int s = 1; s <= 15; ++s) {
    want +=
        "\r\x1b[2KWaiting for create jobs/job: no status yet, " + std::to_string(s) + "s elapsed";
  }
  want += "\r\x1b[2KWaiting for create jobs/job: last status 202, 15s elapsed";
  for (int s = 16; s <= 30; ++s) {
    want +=
        "\r\x1b[2KWaiting for create jobs/job: last status 202, " + std::to_string(s) + "s elapsed";
  }
  want += "\r\x1b[2KWaiting for create jobs/job: last status 200, 30s elapsed\r\x1b[2K";
  EXPECT_EQ(err_.str(), want);
  EXPECT_EQ(out_.str(), "\n{\"state\":\"DONE\"}\n");
  EXPECT_EQ(ElapsedText(std::chrono::seconds(65)), "1m05s");
  EXPECT_EQ(ElapsedText(std::chrono::seconds(7384)), "2h03m04s");
}

TEST_F(WaitStepTest, WithJsonAskedForOnlyTheAnswerIsPrintedAsJson) {
  server_.answers = {done()};
  const result::RunResult r = run("json");
  EXPECT_EQ(r.ExitCode(), usererr::ExitCode::Ok);
  EXPECT_EQ(err_.str(), "");
  // The last status is the run's answer, printed with it (one line feed
  // added), so that a filter of the output reads it.
  EXPECT_EQ(r.OutputText(), "{\n  \"state\": \"DONE\"\n}");
  EXPECT_EQ(out_.str(), "");
  EXPECT_EQ(options::RunOptions.Format, "json");
}

TEST_F(WaitStepTest, FailuresEndTheRunWithTheFormatRestored) {
  protocol::CommandExecutionResponse failed = done();
  failed.Status = 409;
  failed.Body = R"({"state":"FAILED"})";
  server_.answers = {failed};
  result::RunResult r = run("table");
  EXPECT_EQ(r.ExitCode(), usererr::ExitCode::Failed);
  EXPECT_EQ(r.ErrorText(), "Wait for asynchronous command failed.");
  EXPECT_EQ(options::RunOptions.Format, "table");
  // The failed status answer is still shown.
  EXPECT_EQ(out_.str(), "\n{\"state\":\"FAILED\"}\n");

  // Nothing is polled when the polling command cannot be built.
  server_ = {};
  first_.Body = "{}";
  r = run("table");
  EXPECT_TRUE(server_.requests.empty());
  EXPECT_EQ(r.ExitCode(), usererr::ExitCode::Error);
  EXPECT_EQ(options::RunOptions.Format, "table");

  first_.Body = R"({"guid":"G1"})";
  r = run("table", "1d");
  EXPECT_EQ(r.ExitCode(), usererr::ExitCode::Failed);
  EXPECT_EQ(options::RunOptions.Format, "table");
}

}  // namespace
}  // namespace zorv::wait
