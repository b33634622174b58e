#include "command/cache/tidy.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <ctime>
#include <filesystem>

#include "platform/files.h"
#include "support/testing/temp_home.h"
#include "support/testing/trace_capture.h"

namespace zorv::command::cache {
namespace {

using testsupport::Exists;
using testsupport::WriteFile;

// Sets the last modification of path to `age` seconds ago (not following a
// link).
void makeOld(const std::string& path, int64_t age) {
  constexpr int64_t kNanosPerSecond = 1000000000;
  ASSERT_FALSE(platform::SetModifiedTime(path, platform::NowNs() - age * kNanosPerSecond,
                                         /*followLinks=*/false))
      << path;
}

class TidyCacheTest : public ::testing::Test {
 protected:
  std::string at(const std::string& relative) const { return home_.path("root/" + relative); }
  std::string root() const { return home_.path("root"); }

  testsupport::TempHome home_;
};

TEST_F(TidyCacheTest, DeletesFilesOlderThanTheMaximumAge) {
  const struct {
    const char* file;
    int64_t age;
    bool kept;
  } files[] = {
      {"cachedirhealthcheck", 0, true}, {"a1/commands.json", 0, true},
      {"a1/session", 3600, true},  // exactly the maximum age
      {"a1/old", 3601, false},          {"b2/deeper/commands.json", 90000, false},
      {"b2/fresh", 10, true},
  };
  for (const auto& f : files) {
    WriteFile(at(f.file), "x");
    makeOld(at(f.file), f.age);
  }
  TidyCache(root(), 3600);
  for (const auto& f : files) EXPECT_EQ(Exists(at(f.file)), f.kept) << f.file;
  EXPECT_TRUE(Exists(at("b2")));
  EXPECT_FALSE(Exists(at("b2/deeper")));  // emptied folders go at once
}

TEST_F(TidyCacheTest, AgeZeroKeepsOnlyWhatWasJustWritten) {
  WriteFile(at("a1/commands.json"), "x");
  WriteFile(at("a1/session"), "x");
  makeOld(at("a1/session"), 1);
  TidyCache(root(), 0);
  EXPECT_TRUE(Exists(at("a1/commands.json")));
  EXPECT_FALSE(Exists(at("a1/session")));
}

TEST_F(TidyCacheTest, RemovesFoldersThatAreEmptyWhenVisited) {
  std::filesystem::create_directories(at("empty"));
  std::filesystem::create_directories(at("nested/inner"));
  WriteFile(at("kept/file"), "x");
  TidyCache(root(), 3600);
  EXPECT_TRUE(Exists(root()));
  EXPECT_FALSE(Exists(at("empty")));
  EXPECT_FALSE(Exists(at("nested/inner")));
  EXPECT_TRUE(Exists(at("nested")));  // it held a folder when it was visited
  EXPECT_TRUE(Exists(at("kept/file")));
  TidyCache(root(), 3600);
  EXPECT_FALSE(Exists(at("nested")));
}

#ifndef _WIN32
// POSIX only: symbolic links (Windows lets only privileged users make them).
TEST_F(TidyCacheTest, LinksAreDeletedByTheirOwnAgeAndNeverFollowed) {
  WriteFile(home_.path("elsewhere/precious"), "x");
  makeOld(home_.path("elsewhere/precious"), 90000);
  std::filesystem::create_directories(at("a1"));
  std::filesystem::create_directory_symlink(home_.path("elsewhere"), at("a1/folder-link"));
  std::filesystem::create_symlink(home_.path("elsewhere/precious"), at("a1/file-link"));
  makeOld(at("a1/file-link"), 90000);
  TidyCache(root(), 3600);
  EXPECT_TRUE(Exists(home_.path("elsewhere/precious")));
  EXPECT_TRUE(Exists(at("a1/folder-link")));
  EXPECT_FALSE(Exists(at("a1/file-link")));
}
#endif

TEST_F(TidyCacheTest, NegativeAgeDoesNothing) {
  WriteFile(at("a1/old"), "x");
  makeOld(at("a1/old"), 90000);
  std::filesystem::create_directories(at("empty"));
  TidyCache(root(), -1);
  EXPECT_TRUE(Exists(at("a1/old")));
  EXPECT_TRUE(Exists(at("empty")));
}

#ifndef _WIN32
// POSIX only: a folder made unreadable by its permission bits.
TEST_F(TidyCacheTest, UnreadableFolderEndsTheWalkWithATraceLine) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not hold for root";
  WriteFile(at("a1/locked/file"), "x");
  WriteFile(at("b2/old"), "x");
  makeOld(at("b2/old"), 90000);
  ASSERT_EQ(::chmod(at("a1/locked").c_str(), 0), 0);
  testsupport::TraceCapture trace;
  TidyCache(root(), 3600);
  ::chmod(at("a1/locked").c_str(), 0700);
  EXPECT_TRUE(trace.Contains("Error encountered while trying to cleanup cache files: "));
  EXPECT_TRUE(Exists(at("b2/old")));  // after the folder that could not be read
}
#endif

TEST_F(TidyCacheTest, MissingRootIsTraced) {
  testsupport::TraceCapture trace;
  TidyCache(at("missing"), 3600);
  EXPECT_TRUE(trace.Contains("Error encountered while trying to cleanup cache files: "));
  EXPECT_TRUE(trace.Contains("missing"));
}

TEST(MaxCacheFileAgeTest, HoursFromTheEnvironment) {
  const struct {
    std::optional<std::string> value;
    int64_t seconds;
    bool traced;
  } cases[] = {
      {std::nullopt, 604800, false},
      {"0", 0, false},
      {"2", 7200, false},
      {"+2", 7200, false},
      {"-1", -3600, false},
      {"abc", 604800, true},
      {"", 604800, true},
      {" 2", 604800, true},
      {"1.5", 604800, true},
      {"99999999999999999999", 604800, true},
  };
  for (const auto& c : cases) {
    testsupport::TraceCapture trace;
    EXPECT_EQ(MaxCacheFileAgeSeconds(c.value), c.seconds) << c.value.value_or("(unset)");
    EXPECT_EQ(trace.Contains("Maximum cache file age was provided via environment, but contains "
                             "invalid value."),
              c.traced)
        << c.value.value_or("(unset)");
  }
  EXPECT_GT(MaxCacheFileAgeSeconds("9223372036854775807"), 0);
}

}  // namespace
}  // namespace zorv::command::cache
