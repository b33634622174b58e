#include "storage/file/lines.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/testing/temp_home.h"

namespace zorv::file {
namespace {

using testsupport::Entries;
using testsupport::Exists;
using testsupport::ReadFile;
using testsupport::TempHome;
using testsupport::WriteFile;

constexpr std::string_view kDescription = "shell configuration file";

class Lines : public ::testing::Test {
 protected:
  std::string rc(const std::string& content) {
    WriteFile(path_, content);
    return path_;
  }
  TempHome home_;
  std::string path_ = home_.path("home/.bashrc");
};

TEST_F(Lines, AppendDropsCarriageReturnsEndsWithALineFeedAndKeepsTheMode) {
  rc("one\r\ntwo\r\nthree");
  chmod(path_.c_str(), 0640);
  ASSERT_EQ(AppendToFile(path_, "# begin\nsource x\n# end", kDescription), std::nullopt);
  EXPECT_EQ(ReadFile(path_), "one\ntwo\nthree\n# begin\nsource x\n# end\n");
  EXPECT_EQ(testsupport::Mode(path_), 0640u);
  EXPECT_EQ(Entries(home_.path("home")), std::vector<std::string>{".bashrc"});
}

TEST_F(Lines, AppendNeedsAnExistingFile) {
  const auto error = AppendToFile(path_, "x", kDescription);
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(
      error->Message(),
      "Could not access shell configuration file. Reason: File does not exist. File: " + path_);
  EXPECT_FALSE(Exists(path_));
}

TEST_F(Lines, FindMatchingLineSearchesFromTheStartIndex) {
  rc("alpha\nmarker one\r\nbeta\nmarker two");
  const std::tuple<int, std::string, int> cases[] = {
      {0, "marker", 1}, {2, "marker", 3}, {4, "marker", -1}, {0, "absent", -1}, {0, "one\r", -1},
  };
  for (const auto& [start, text, expected] : cases) {
    EXPECT_EQ(FindMatchingLine(start, path_, text, kDescription), expected) << start << text;
  }
  EXPECT_EQ(FindMatchingLine(0, home_.path("missing"), "x", kDescription), -1);
}

TEST_F(Lines, RemoveLineRangeRemovesBothEndsAndTheBackup) {
  rc("1\n2\n3\n4\n5\n6\n");
  ASSERT_EQ(RemoveLineRangeFromFile(path_, 2, 4, kDescription), std::nullopt);
  EXPECT_EQ(ReadFile(path_), "1\n2\n6\n");
  EXPECT_FALSE(Exists(path_ + ".bck"));
}

TEST_F(Lines, RemoveMatchingLinesKeepsTheOthersInOrder) {
  rc("keep 1\nexport OSTREL_ZORV_CLI_AUTOCOMPLETE=1\r\nkeep 2\n. OSTREL_ZORV_CLI_AUTOCOMPLETE\n");
  ASSERT_EQ(RemoveMatchingLinesFromFile(path_, ".*OSTREL_ZORV_CLI_AUTOCOMPLETE.*", kDescription),
            std::nullopt);
  EXPECT_EQ(ReadFile(path_), "keep 1\nkeep 2\n");
  EXPECT_FALSE(Exists(path_ + ".bck"));

  // An invalid expression matches nothing; the file is still rewritten.
  rc("a\r\nb");
  ASSERT_EQ(RemoveMatchingLinesFromFile(path_, "(", kDescription), std::nullopt);
  EXPECT_EQ(ReadFile(path_), "a\nb\n");
}

TEST_F(Lines, ALineLongerThan64KiBIsAReadErrorAndNothingChanges) {
  const std::string content = "short\n" + std::string(64 * 1024 + 1, 'x') + "\n";
  rc(content);
  const auto error = RemoveLineRangeFromFile(path_, 0, 0, kDescription);
  ASSERT_TRUE(error.has_value());
  EXPECT_TRUE(error->Message().starts_with("Could not read shell configuration file. Reason: "))
      << error->Message();
  EXPECT_EQ(ReadFile(path_), content);
  EXPECT_EQ(ReadFile(path_ + ".bck"), content);  // the backup stays after a failed edit
  EXPECT_EQ(AppendToFile(path_, "x", kDescription)->ExitCode(), usererr::ExitCode::Error);
  EXPECT_EQ(ReadFile(path_), content);
}

TEST_F(Lines, ALinkedStartUpFileStaysALink) {
  WriteFile(home_.path("home/dotfiles/bashrc"), "mine\n");
  ASSERT_EQ(symlink("dotfiles/bashrc", path_.c_str()), 0);
  ASSERT_EQ(AppendToFile(path_, "added", kDescription), std::nullopt);
  struct stat st {};
  ASSERT_EQ(lstat(path_.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(ReadFile(home_.path("home/dotfiles/bashrc")), "mine\nadded\n");
}

}  // namespace
}  // namespace zorv::file
