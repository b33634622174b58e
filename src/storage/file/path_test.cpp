#include "storage/file/path.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "platform/environment.h"
#include "platform/files.h"

namespace zorv::file {
namespace {

struct PathCase {
  std::string in, clean, dir, base;
};

TEST(Path, CleanDirAndBaseFollowTheLexicalRules) {
  const PathCase cases[] = {
      {"", ".", ".", "."},
      {"config.json", "config.json", ".", "config.json"},
      {"/", "/", "/", "/"},
      {"/a/b/", "/a/b", "/a/b", "b"},
      {"a//b/./c", "a/b/c", "a/b", "c"},
      {"a/../../b", "../b", "..", "b"},
      {"/../a/..", "/", "/a", ".."},
      {"./x/", "x", "x", "x"},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(Clean(c.in), c.clean);
    EXPECT_EQ(Dir(c.in), c.dir);
    EXPECT_EQ(Base(c.in), c.base);
  }
}

// The root of a path stays whole: on Windows a server's share, a long-form
// or device prefix and a drive; on POSIX only "/".
TEST(Path, TheRootOfASystemPathIsKept) {
  const PathCase cases[] = {
#if defined(_WIN32)
    {"\\\\server\\share\\dir\\config.json", "//server/share/dir/config.json", "//server/share/dir",
     "config.json"},
    {"//server/share/../x", "//server/share/x", "//server/share", "x"},
    {"//server/share/", "//server/share", "//server/share", "share"},
    {"\\\\?\\C:\\dir\\f", "//?/C:/dir/f", "//?/C:/dir", "f"},
    {"\\\\?\\UNC\\server\\share\\f", "//?/UNC/server/share/f", "//?/UNC/server/share", "f"},
    {"\\\\.\\pipe\\name", "//./pipe/name", "//./pipe", "name"},
    {"C:/a/../..", "C:/", "C:/", ".."},
    {"C:\\x", "C:/x", "C:/", "x"},
#else
    {"//server/share/../x", "/server/x", "/server", "x"},
    {"C:/a/../..", ".", "C:", ".."},
#endif
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(Clean(c.in), c.clean);
    EXPECT_EQ(Dir(c.in), c.dir);
    EXPECT_EQ(Base(c.in), c.base);
  }
#if defined(_WIN32)
  EXPECT_EQ(Join("//server/share", "dir/config.json"), "//server/share/dir/config.json");
  EXPECT_EQ(Abs("\\\\server\\share\\.\\config.json"), "//server/share/config.json");
  // Shown in the system's form, still naming the share.
  EXPECT_EQ(platform::SystemPathForm(Join(Dir("//server/share/dir/x"), "config.json")),
            "\\\\server\\share\\dir\\config.json");
#endif
}

TEST(Path, JoinSkipsEmptyElementsAndAbsTakesTheWorkingDirectory) {
  EXPECT_EQ(Join("", ""), "");
  EXPECT_EQ(Join("", "a/"), "a");
  EXPECT_EQ(Join("/x/", "../y"), "/y");
#ifndef _WIN32
  EXPECT_EQ(Abs("/a/./b"), "/a/b");  // a POSIX absolute path
#endif
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  EXPECT_EQ(Abs("sub/../f.json"), Join(cwd, "f.json"));
}

#ifndef _WIN32
// POSIX only: the shell's PWD and symbolic links to folders.
// The shell's PWD keeps the path by which the user reached the working
// directory; relative locations are made absolute through it, so that they
// agree with the absolute paths the user types, as long as it names the
// working directory itself.
TEST(Path, AbsFollowsThePwdThatNamesTheWorkingDirectory) {
  char buffer[4096];
  ASSERT_NE(getcwd(buffer, sizeof buffer), nullptr);
  const std::string previousDir = buffer;
  const char* previous = std::getenv("PWD");
  const std::optional<std::string> previousPwd =
      previous ? std::optional<std::string>(previous) : std::nullopt;
  std::string pattern = (std::filesystem::temp_directory_path() / "zorv-abs-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::string root = std::filesystem::canonical(pattern).string();
  std::filesystem::create_directories(root + "/real/sub");
  std::filesystem::create_directory_symlink(root + "/real", root + "/link");
  std::filesystem::create_directory_symlink(root + "/real/sub", root + "/deep");
  ASSERT_EQ(chdir((root + "/link").c_str()), 0);  // the working directory is root/real

  const struct {
    std::optional<std::string> pwd;
    std::string abs;
  } cases[] = {
      {root + "/link", root + "/link/f.json"},
      {root + "//link/", root + "/link/f.json"},
      {root + "/real", root + "/real/f.json"},
      {root + "/real/sub", root + "/real/f.json"},  // another folder
      {root + "/link/sub/..", root + "/link/f.json"},
      {root + "/deep/..", root + "/real/f.json"},  // once cleaned, it names another folder
      {"link", root + "/real/f.json"},             // not absolute
      {root + "/missing", root + "/real/f.json"},
      {std::nullopt, root + "/real/f.json"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pwd.value_or("(unset)"));
    if (c.pwd) {
      platform::SetEnvironment("PWD", c.pwd->c_str());
    } else {
      platform::UnsetEnvironment("PWD");
    }
    EXPECT_EQ(Abs("f.json"), c.abs);
    EXPECT_EQ(Abs("sub/../f.json"), c.abs);
  }

  EXPECT_EQ(chdir(previousDir.c_str()), 0);
  if (previousPwd) {
    platform::SetEnvironment("PWD", previousPwd->c_str());
  } else {
    platform::UnsetEnvironment("PWD");
  }
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
}
#endif

}  // namespace
}  // namespace zorv::file
