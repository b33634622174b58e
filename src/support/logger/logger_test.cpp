#include "support/logger/logger.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zorv::logger {
namespace {

class TraceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetSinkForTest([this](std::string_view entry) { entries_.emplace_back(entry); });
  }
  void TearDown() override {
    ConfigureLogging(false);
    SetSinkForTest(nullptr);
  }
  std::vector<std::string> entries_;
};

TEST(TraceHeader, DateTimeAndSourcePosition) {
  // 2026-12-24 02:57:16.000042 UTC
  EXPECT_EQ(Header(1798081036000042, "/work/src/app/app.cpp", 12),
            "2026/12/24 02:57:16.000042 app.cpp:12: ");
  EXPECT_EQ(Header(0, "plain.cpp", 7), "1970/01/01 00:00:00.000000 plain.cpp:7: ");
}

TEST_F(TraceTest, OutsideTextIsShownNotExecuted) {
  ConfigureLogging(true);
  Logf(localize::LogVersionAndArguments, "1.0.0", "\n    ", "--bad\x1b]0;x\x07");
  ASSERT_EQ(entries_.size(), 1u);
  EXPECT_NE(entries_[0].find("running with arguments:\n    --bad\\u001b]0;x\\u0007\n"),
            std::string::npos)
      << entries_[0];
}

TEST_F(TraceTest, SilentUntilVerbose) {
  Log(localize::LogSupportTraceActivated);
  LogS("hidden");
  Logf(localize::LogCorrelationId, "x");
  EXPECT_TRUE(entries_.empty());
}

TEST_F(TraceTest, EntriesCarryHeaderAndOneLineBreak) {
  ConfigureLogging(true);
  const unsigned line = __LINE__ + 1;
  Logf(localize::LogVersionAndArguments, "1.0.0", "\n    ", "list\n    accounts");
  LogS("ends with a break\n");
  Log(localize::LogSupportTraceActivated);
  ConfigureLogging(false);
  LogS("after switching off");

  ASSERT_EQ(entries_.size(), 3u);
  // "yyyy/mm/dd hh:mm:ss.uuuuuu " then the caller's file and line.
  const std::string& first = entries_[0];
  const std::string shape = "dddd/dd/dd dd:dd:dd.dddddd ";
  ASSERT_GT(first.size(), shape.size());
  for (size_t i = 0; i < shape.size(); ++i) {
    const bool digit = first[i] >= '0' && first[i] <= '9';
    EXPECT_TRUE(shape[i] == 'd' ? digit : first[i] == shape[i]) << first;
  }
  const std::string position = "logger_test.cpp:" + std::to_string(line) + ": ";
  EXPECT_EQ(first.substr(shape.size(), position.size()), position)
      << "the caller's line, not the logger's";
  EXPECT_EQ(first.substr(shape.size() + position.size()),
            "Client version 1.0.0 running with arguments:\n    list\n    accounts\n")
      << "a multi-line message is one entry with one header";
  EXPECT_TRUE(entries_[1].ends_with(": ends with a break\n")) << entries_[1];
  EXPECT_TRUE(entries_[2].ends_with(": Support trace activated.\n")) << entries_[2];
  for (const auto& e : entries_) {
    const size_t at = e.find("logger_test.cpp:");
    EXPECT_EQ(e.find("logger_test.cpp:", at + 1), std::string::npos) << "one header: " << e;
  }
}

}  // namespace
}  // namespace zorv::logger
