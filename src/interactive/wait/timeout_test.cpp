#include "interactive/wait/timeout.h"

#include <gtest/gtest.h>

namespace zorv::wait {
namespace {

using namespace std::chrono_literals;

TEST(ParseDuration, ReadsSignedSumsOfNumbersWithUnits) {
  const struct {
    const char* text;
    std::optional<Duration> want;
  } cases[] = {
      {"90s", 90s},
      {"1.5h", 90min},
      {"2h45m", 2h + 45min},
      {"1h30m", 90min},
      {".5m", 30s},
      {"1.s", 1s},
      {"+5m", 5min},
      {"-1m", -1min},
      {"0", 0s},
      {"-0", 0s},
      {"1m0.5s", 60s + 500ms},
      {"3ms4us5ns", 3ms + 4us + 5ns},
      {"2\xC2\xB5s", 2us},
      {"2562047h", 2562047h},
      // Not a duration.
      {"10", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"h", std::nullopt},
      {".s", std::nullopt},
      {"1x", std::nullopt},
      {"1h 2m", std::nullopt},
      {"1H", std::nullopt},
      {"00", std::nullopt},
      {"9999999999999999999h", std::nullopt},
      {"2562048h", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseDuration(c.text), c.want) << c.text;
  }
}

TEST(FormatWholeSeconds, LeavesOutLeadingZeroUnits) {
  EXPECT_EQ(FormatWholeSeconds(0s), "0s");
  EXPECT_EQ(FormatWholeSeconds(45s), "45s");
  EXPECT_EQ(FormatWholeSeconds(1min), "1m0s");
  EXPECT_EQ(FormatWholeSeconds(1h + 5s), "1h0m5s");
  EXPECT_EQ(FormatWholeSeconds(10h), "10h0m0s");
  EXPECT_EQ(FormatWholeSeconds(-30s), "-30s");
}

class WaitTimeoutTest : public ::testing::Test {
 protected:
  ~WaitTimeoutTest() override { SetMinAllowedWaitDuration(kDefaultMinAllowedWaitDuration); }
};

TEST_F(WaitTimeoutTest, AcceptsTheBoundsAndFailsOutsideThem) {
  const struct {
    const char* value;
    const char* message;  // empty: accepted
  } cases[] = {
      {"1m", ""},
      {"10h", ""},
      {"59s", "Wait timeout must be at least 1m0s"},
      {"-5m", "Wait timeout must be at least 1m0s"},
      {"10h1s", "Wait timeout cannot exceed 10h0m0s"},
      {"10", "Invalid wait timeout format '10'. Use format like '10m' or '2h'"},
      {"soon", "Invalid wait timeout format 'soon'. Use format like '10m' or '2h'"},
  };
  for (const auto& c : cases) {
    const usererr::Result<Duration> timeout = ParseWaitTimeout(c.value);
    if (*c.message == '\0') {
      EXPECT_TRUE(timeout.ok()) << c.value;
      continue;
    }
    ASSERT_FALSE(timeout.ok()) << c.value;
    EXPECT_EQ(timeout.error().Message(), c.message);
    EXPECT_EQ(timeout.error().ExitCode(), usererr::ExitCode::Failed);
  }
}

TEST_F(WaitTimeoutTest, EnvironmentReplacesTheLowerBoundWithWholeSeconds) {
  ApplyMinAllowedWaitDurationSeconds("90");
  EXPECT_EQ(MinAllowedWaitDuration(), 90s);
  ASSERT_FALSE(ParseWaitTimeout("89s").ok());
  EXPECT_EQ(ParseWaitTimeout("89s").error().Message(), "Wait timeout must be at least 1m30s");
  EXPECT_TRUE(ParseWaitTimeout("90s").ok());

  ApplyMinAllowedWaitDurationSeconds("+5");
  EXPECT_EQ(MinAllowedWaitDuration(), 5s);

  // Values that are not whole numbers change nothing.
  for (const char* ignored : {"", "1.5", "10s", " 3", "x"}) {
    ApplyMinAllowedWaitDurationSeconds(ignored);
    EXPECT_EQ(MinAllowedWaitDuration(), 5s) << ignored;
  }
  ApplyMinAllowedWaitDurationSeconds(std::nullopt);
  EXPECT_EQ(MinAllowedWaitDuration(), 5s);

  ApplyMinAllowedWaitDurationSeconds("0");
  EXPECT_TRUE(ParseWaitTimeout("0").ok());
}

TEST(PollingInterval, EachIntervalAppliesUpToAndIncludingItsBound) {
  const struct {
    Duration timeout;
    Duration interval;
  } cases[] = {
      {5s, 100ms},        {5s + 1ns, 1s}, {15s, 1s},  {16s, 15s},       {10min, 15s},
      {10min + 1s, 2min}, {1h, 2min},     {4h, 5min}, {4h + 1s, 15min}, {10h, 15min},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(calculatePollingInterval(c.timeout), c.interval) << c.timeout.count();
  }
}

}  // namespace
}  // namespace zorv::wait
