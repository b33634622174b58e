#include "storage/file/io.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "support/testing/temp_home.h"

namespace zorv::file {
namespace {

using testsupport::Entries;
using testsupport::Mode;
using testsupport::ReadFile;
using testsupport::TempHome;
using testsupport::WriteFile;

// Limits the size of files this process may write, as a full disk would.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit limit = previous_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousHandler_);
  }

 private:
  rlimit previous_{};
  void (*previousHandler_)(int);
};

TEST(WriteFileAtomically, CreatesAndReplacesWithMode0600AndLeavesNoTemporaryFile) {
  TempHome home;
  const std::string path = home.path("home/config.json");
  const mode_t previousMask = umask(0);
  ASSERT_FALSE(WriteFileAtomically(path, "first"));
  umask(previousMask);
  EXPECT_EQ(ReadFile(path), "first");
  EXPECT_EQ(Mode(path), 0600u);

  chmod(path.c_str(), 0644);
  ASSERT_FALSE(WriteFileAtomically(path, "second"));
  EXPECT_EQ(ReadFile(path), "second");
  EXPECT_EQ(Mode(path), 0600u);
  EXPECT_EQ(Entries(home.path("home")), std::vector<std::string>{"config.json"});
}

TEST(WriteFileAtomically, AFailedWriteKeepsTheOldContent) {
  TempHome home;
  const std::string path = home.path("home/config.json");
  WriteFile(path, "old content");
  std::error_code ec;
  {
    FileSizeLimit limit(4);
    ec = WriteFileAtomically(path, std::string(4096, 'x'));
  }
  EXPECT_EQ(ec, std::errc::file_too_large);
  EXPECT_EQ(ReadFile(path), "old content");
  EXPECT_EQ(Entries(home.path("home")), std::vector<std::string>{"config.json"});

  // A folder that cannot hold files: nothing is created.
  WriteFile(home.path("plain"), "");
  EXPECT_EQ(WriteFileAtomically(home.path("plain/config.json"), "x"), std::errc::not_a_directory);
  EXPECT_EQ(WriteFileAtomically(home.path("missing/config.json"), "x"),
            std::errc::no_such_file_or_directory);
  EXPECT_FALSE(testsupport::Exists(home.path("missing")));
}

TEST(WriteFileAtomically, ASymbolicLinkStaysALinkToTheReplacedFile) {
  TempHome home;
  WriteFile(home.path("home/dotfiles/config.json"), "old");
  ASSERT_EQ(symlink("dotfiles/config.json", home.path("home/config.json").c_str()), 0);
  ASSERT_FALSE(WriteFileAtomically(home.path("home/config.json"), "new"));
  struct stat st {};
  ASSERT_EQ(lstat(home.path("home/config.json").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(ReadFile(home.path("home/dotfiles/config.json")), "new");
}

// A link whose file does not exist yet (a start-up file kept elsewhere) gets
// that file created, as a plain write through the link would; a link to a
// missing folder is an error that leaves the link alone.
TEST(WriteFileAtomically, ALinkToAFileNotYetCreatedCreatesThatFile) {
  TempHome home;
  std::filesystem::create_directories(home.path("home/dotfiles"));
  std::filesystem::create_directories(home.path("home/sub"));
  ASSERT_EQ(symlink("../dotfiles", home.path("home/sub/dots").c_str()), 0);
  ASSERT_EQ(symlink("sub/dots/../fresh.json", home.path("home/chained").c_str()), 0);
  const struct {
    std::string link, target, file;
  } cases[] = {
      {"home/config.json", "dotfiles/config.json", "home/dotfiles/config.json"},
      {"home/absolute.json", home.path("home/dotfiles/absolute.json"),
       "home/dotfiles/absolute.json"},
      {"home/twice.json", "once.json", "home/dotfiles/twice.json"},  // once.json links on
      {"home/chained.json", "chained", "home/fresh.json"},           // ".." taken after the link
  };
  ASSERT_EQ(symlink("dotfiles/twice.json", home.path("home/once.json").c_str()), 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    ASSERT_EQ(symlink(c.target.c_str(), home.path(c.link).c_str()), 0);
    ASSERT_FALSE(WriteFileAtomically(home.path(c.link), "content"));
    struct stat st {};
    ASSERT_EQ(lstat(home.path(c.link).c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadFile(home.path(c.file)), "content");
    EXPECT_EQ(Mode(home.path(c.file)), 0600u);
  }

  ASSERT_EQ(symlink("nowhere/config.json", home.path("home/broken.json").c_str()), 0);
  EXPECT_EQ(WriteFileAtomically(home.path("home/broken.json"), "x"),
            std::errc::no_such_file_or_directory);
  struct stat st {};
  ASSERT_EQ(lstat(home.path("home/broken.json").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}

// A content in parts of every size around the buffer's room arrives whole
// and in order, with the mode of an atomic write and nothing left beside it.
TEST(StreamedFile, WritesTheContentInPartsAndReplacesTheFileOnCommit) {
  TempHome home;
  const std::string path = home.path("home/commands.json");
  WriteFile(path, "old content");
  chmod(path.c_str(), 0644);
  std::string expected;
  StreamedFile file;
  ASSERT_FALSE(file.Open(path, LinkAtPath::Replace));
  const size_t sizes[] = {1,
                          0,
                          7,
                          StreamedFile::kBufferSize - 9,
                          2,
                          StreamedFile::kBufferSize,
                          StreamedFile::kBufferSize * 3 + 5,
                          100};
  char next = 'a';
  for (size_t size : sizes) {
    const std::string part(size, next);
    next = next == 'z' ? 'a' : static_cast<char>(next + 1);
    file.Write(part);
    expected += part;
    // Until the commit the file keeps its old content.
    EXPECT_EQ(ReadFile(path), "old content");
  }
  ASSERT_FALSE(file.Commit());
  EXPECT_TRUE(ReadFile(path) == expected);
  EXPECT_EQ(Mode(path), 0600u);
  EXPECT_EQ(Entries(home.path("home")), std::vector<std::string>{"commands.json"});
  // Committed once: nothing more goes to the file.
  file.Write("more");
  EXPECT_TRUE(file.Commit());
  EXPECT_TRUE(ReadFile(path) == expected);
}

// A content too large for the disk, one that is given up, and a folder that
// cannot hold files: the old content stays and no temporary file remains.
TEST(StreamedFile, AFailedOrAbandonedWriteKeepsTheOldContent) {
  TempHome home;
  const std::string path = home.path("home/commands.json");
  WriteFile(path, "old content");
  std::error_code ec;
  {
    FileSizeLimit limit(StreamedFile::kBufferSize + 10);
    StreamedFile file;
    ASSERT_FALSE(file.Open(path));
    for (int i = 0; i < 5; ++i) file.Write(std::string(StreamedFile::kBufferSize / 2, 'x'));
    ec = file.Commit();
  }
  EXPECT_EQ(ec, std::errc::file_too_large);
  EXPECT_EQ(ReadFile(path), "old content");
  EXPECT_EQ(Entries(home.path("home")), std::vector<std::string>{"commands.json"});

  {
    StreamedFile file;
    ASSERT_FALSE(file.Open(path));
    file.Write(std::string(StreamedFile::kBufferSize * 2, 'y'));
    EXPECT_EQ(Entries(home.path("home")).size(), 2u);  // the temporary file
  }
  EXPECT_EQ(ReadFile(path), "old content");
  EXPECT_EQ(Entries(home.path("home")), std::vector<std::string>{"commands.json"});

  if (geteuid() != 0) {
    chmod(home.path("home").c_str(), 0500);
    StreamedFile file;
    EXPECT_EQ(file.Open(path), std::errc::permission_denied);
    file.Write("new");
    EXPECT_EQ(file.Commit(), std::errc::permission_denied);
    chmod(home.path("home").c_str(), 0700);
    EXPECT_EQ(ReadFile(path), "old content");
    EXPECT_EQ(Entries(home.path("home")), std::vector<std::string>{"commands.json"});
  }
}

TEST(MakeDirectories, CreatesParentsWithMode0777BeforeTheMask) {
  TempHome home;
  const mode_t previousMask = umask(0);
  const std::error_code created = MakeDirectories(home.path("a/b/c/"));
  umask(previousMask);
  ASSERT_FALSE(created);
  EXPECT_EQ(Mode(home.path("a")), 0777u);
  EXPECT_EQ(Mode(home.path("a/b/c")), 0777u);
  EXPECT_FALSE(MakeDirectories(home.path("a/b")));  // exists already
  WriteFile(home.path("file"), "");
  EXPECT_TRUE(MakeDirectories(home.path("file")));
  EXPECT_TRUE(MakeDirectories(home.path("file/sub")));
}

}  // namespace
}  // namespace zorv::file
