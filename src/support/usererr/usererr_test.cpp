#include "support/usererr/usererr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/logger/logger.h"

namespace zorv::usererr {
namespace {

class UserErrorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    logger::SetSinkForTest([this](std::string_view line) { trace_ += line; });
    logger::ConfigureLogging(true);
  }
  void TearDown() override {
    logger::ConfigureLogging(false);
    logger::SetSinkForTest(nullptr);
  }
  std::string trace_;
};

// Scripts read these numbers.
TEST(ExitCodeTest, ProcessExitCodes) {
  EXPECT_EQ(ToInt(ExitCode::Ok), 0);
  EXPECT_EQ(ToInt(ExitCode::Error), 1);
  EXPECT_EQ(ToInt(ExitCode::Failed), 2);
  EXPECT_EQ(ToInt(ExitCode::Canceled), 3);
}

TEST_F(UserErrorTest, ShortcutsSetExitCodeAndOneLine) {
  struct Case {
    Error error;
    ExitCode exitCode;
    std::string message;
  };
  const std::vector<Case> cases = {
      {NewError(localize::FavoriteSelectionPrompt, 1200000), ExitCode::Error,
       "Select Global Account favorites: (1,200,000 entries)"},
      {NewErrorS("50% done %s"), ExitCode::Error, "50% done %s"},
      {NewFailure(localize::AppServerProblemHint, "X"), ExitCode::Failed,
       "If the problem persists, contact support at component 'X'."},
      {NewFailureS("f"), ExitCode::Failed, "f"},
      {NewCanceled(localize::OptionsMissingValue), ExitCode::Canceled, "Missing value for option"},
      {NewCanceledS("c"), ExitCode::Canceled, "c"},
      {NewUserErrorBuilder(ExitCode::Error).OutputLineS("u").Error(), ExitCode::Error, "u"},
      {NewUserErrorBuilder(ExitCode::Failed).OutputLineS("u").Error(), ExitCode::Error, "u"},
      {NewUserErrorBuilder(ExitCode::Canceled).OutputLineS("u").Error(), ExitCode::Canceled, "u"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.error.ExitCode(), c.exitCode) << c.message;
    EXPECT_EQ(c.error.Message(), c.message);
    EXPECT_EQ(c.error.Cause(), nullptr);
    EXPECT_FALSE(c.error.WithCorrelationID());
  }
  EXPECT_EQ(trace_, "") << "errors without a cause are not traced";
}

TEST_F(UserErrorTest, BuilderWithCauseTracesTextButKeepsCauseOutOfMessage) {
  const Error e = NewFailureBuilder()
                      .OutputLineS("Could not reach the server.")
                      .TipLine(localize::SettingsSetResetTip)
                      .Cause(Error::Technical("first"))
                      .Cause(Error::Technical("connection refused"))
                      .ShowCorrelationID()
                      .Error();
  const std::string want =
      "Could not reach the server.\n\nTip:\n    To see current values, use 'zorv list config'.";
  EXPECT_EQ(e.Message(), want);
  EXPECT_EQ(e.ExitCode(), usererr::ExitCode::Failed);
  ASSERT_NE(e.Cause(), nullptr);
  EXPECT_EQ(e.Cause()->Message(), "connection refused") << "a later cause replaces an earlier one";
  EXPECT_TRUE(e.WithCorrelationID());
  EXPECT_NE(trace_.find(want), std::string::npos) << trace_;
  EXPECT_EQ(trace_.find("connection refused"), std::string::npos) << trace_;
}

TEST(UserErrorDeathTest, CauseWithoutUserMessageAborts) {
  EXPECT_DEATH(NewErrorBuilder().Cause(Error::Technical("disk full")).Error(),
               "Internal error with missing user message: disk full");
}

TEST(UserErrorResult, HoldsValueOrError) {
  Result<int> ok = 5;
  ASSERT_TRUE(ok.ok());
  EXPECT_EQ(*ok, 5);
  Result<int> bad = NewErrorS("no");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().Message(), "no");
}

}  // namespace
}  // namespace zorv::usererr
