#include "autocomplete/enablement/rc_file.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <functional>
#include <string>
#include <vector>

#include "support/testing/temp_home.h"

namespace zorv::enablement {
namespace {

using testsupport::ReadFile;
using testsupport::WriteFile;

const std::string kBlock = "### Begin\nline\n### End";

std::string withoutBlock(const std::string& content) {
  const int begin = rctext::FindLine(content, 0, "### Begin");
  const int end = rctext::FindLine(content, begin, "### End");
  return rctext::RemoveLines(
      content, [&](int index, std::string_view) { return index >= begin && index <= end; });
}

TEST(RcText, AddingAndRemovingABlockKeepsEveryOtherByte) {
  struct Case {
    std::string content;
    std::string withBlock;
    std::string withoutBlock;  // after removing the block again
  };
  const std::vector<Case> cases = {
      {"", kBlock + "\n", ""},
      {"a\n", "a\n" + kBlock + "\n", "a\n"},
      // The block's own lines end with a line feed also when the file's last
      // line had none; that line keeps the one it got.
      {"a", "a\n" + kBlock + "\n", "a\n"},
      {"a\r\nb\r\n", "a\r\nb\r\n" + kBlock + "\n", "a\r\nb\r\n"},
      {"a\r\nb", "a\r\nb\n" + kBlock + "\n", "a\r\nb\n"},
      {"\n\n", "\n\n" + kBlock + "\n", "\n\n"},
      {std::string("bin\0ary\xff\xfe\n", 10), std::string("bin\0ary\xff\xfe\n", 10) + kBlock + "\n",
       std::string("bin\0ary\xff\xfe\n", 10)},
  };
  for (const Case& c : cases) {
    const std::string added = rctext::AppendLines(c.content, kBlock);
    EXPECT_EQ(added, c.withBlock) << c.content;
    EXPECT_EQ(added.substr(0, c.content.size()), c.content) << "every byte stays";
    EXPECT_EQ(withoutBlock(added), c.withoutBlock) << c.content;
  }
}

TEST(RcText, FindsAndRemovesLinesByTheirText) {
  const std::string content = "one\r\ntwo marker\nthree marker";
  EXPECT_EQ(rctext::FindLine(content, 0, "marker"), 1);
  EXPECT_EQ(rctext::FindLine(content, 2, "marker"), 2);
  EXPECT_EQ(rctext::FindLine(content, 3, "marker"), -1);
  EXPECT_EQ(rctext::FindLine(content, 0, "one\r"), -1) << "line ends are not part of the line";
  EXPECT_EQ(rctext::Lines(content),
            (std::vector<std::string_view>{"one", "two marker", "three marker"}));
  EXPECT_EQ(rctext::Lines("\n\r\nx\n"), (std::vector<std::string_view>{"", "", "x"}));
  EXPECT_TRUE(rctext::Lines("").empty());
  const auto marked = [](int, std::string_view line) {
    return line.find("marker") != std::string_view::npos;
  };
  EXPECT_EQ(rctext::RemoveLines(content, marked), "one");
  EXPECT_EQ(rctext::RemoveLines("marker\nkeep\n", marked), "keep\n");
  EXPECT_EQ(rctext::RemoveLines("marker", marked), "");
}

#ifndef _WIN32
// POSIX only: symbolic links, owners, permission bits and unreadable files.
class RcFile : public ::testing::Test {
 protected:
  std::string path(const std::string& name) const { return home_.path(name); }
  testsupport::TempHome home_;
};

TEST_F(RcFile, AWriteFollowsALinkAndKeepsTheMode) {
  const std::string real = path("dotfiles/bashrc");
  WriteFile(real, "old\n");
  ::chmod(real.c_str(), 0640);
  const std::string link = path(".bashrc");
  ASSERT_EQ(::symlink("dotfiles/bashrc", link.c_str()), 0);

  ASSERT_EQ(WriteRcFile(link, "new\n"), std::nullopt);
  struct stat st {};
  ASSERT_EQ(::lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(ReadFile(real), "new\n");
  ASSERT_EQ(::stat(real.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  auto read = ReadRcFile(link);
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(*read, "new\n");
}

TEST_F(RcFile, AWriteKeepsTheOwner) {
  if (::geteuid() != 0) GTEST_SKIP() << "only a privileged process writes another user's file";
  const std::string rc = path(".bashrc");
  WriteFile(rc, "old\n");
  ASSERT_EQ(::chown(rc.c_str(), 65534, 65534), 0);
  ASSERT_EQ(WriteRcFile(rc, "new\n"), std::nullopt);
  struct stat st {};
  ASSERT_EQ(::stat(rc.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65534u);
  EXPECT_EQ(ReadFile(rc), "new\n");
}

TEST_F(RcFile, WhatCannotBeReadOrWrittenGivesAFileErrorAndStaysAsItWas) {
  const std::string readOnly = path("readonly");
  WriteFile(readOnly, "keep\n");
  ::chmod(readOnly.c_str(), 0444);
  auto refused = WriteRcFile(readOnly, "new\n");
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(
      refused->Message(),
      "Could not write shell configuration file. Reason: Missing permissions. File: " + readOnly);
  EXPECT_EQ(ReadFile(readOnly), "keep\n");

  const std::string dangling = path("dangling");
  ASSERT_EQ(::symlink("nowhere", dangling.c_str()), 0);
  std::filesystem::create_directories(path("folder"));
  const std::string huge = path("huge");
  {
    const int fd = ::open(huge.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(kMaxRcFileBytes + 1)), 0);
    ::close(fd);
  }
  const std::vector<std::pair<std::string, std::string>> unreadable = {
      {dangling, "File does not exist"},
      {path("folder"), "Encountered error: Is a directory"},
      {huge, "Encountered error: File too large"},
  };
  for (const auto& [file, reason] : unreadable) {
    auto read = ReadRcFile(file);
    ASSERT_FALSE(read.ok()) << file;
    EXPECT_EQ(read.error().Message(),
              "Could not read shell configuration file. Reason: " + reason + ". File: " + file);
    EXPECT_EQ(read.error().ExitCode(), usererr::ExitCode::Error);
  }
}

// Runs check in a child process without the privileges of root (which may
// write anywhere); the child's exit code is the result.
int asUnprivileged(const std::function<bool()>& check) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
    ::_exit(check() ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 3;
}

TEST_F(RcFile, AFolderWithoutWritePermissionIsNotWrittenInPlace) {
  const std::string folder = path("locked");
  const std::string rc = folder + "/.zshrc";
  WriteFile(rc, "keep\n");
  ::chmod(home_.root().c_str(), 0755);
  if (::geteuid() == 0) {
    // The file is the unprivileged user's own; the folder is not.
    ASSERT_EQ(::chown(rc.c_str(), 65534, 65534), 0);
    ::chmod(folder.c_str(), 0755);
  } else {
    ::chmod(folder.c_str(), 0555);
  }
  EXPECT_EQ(asUnprivileged([&] {
              auto e = WriteRcFile(rc, "new\n");
              return e.has_value() && e->Message().find("Missing permissions") != std::string::npos;
            }),
            0);
  ::chmod(folder.c_str(), 0755);
  EXPECT_EQ(ReadFile(rc), "keep\n");
}

#endif

}  // namespace
}  // namespace zorv::enablement
