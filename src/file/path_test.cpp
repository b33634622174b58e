#include "file/path.h"

#include <gtest/gtest.h>
#include <unistd.h>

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

TEST(Path, JoinSkipsEmptyElementsAndAbsTakesTheWorkingDirectory) {
  EXPECT_EQ(Join("", ""), "");
  EXPECT_EQ(Join("", "a/"), "a");
  EXPECT_EQ(Join("/x/", "../y"), "/y");
  EXPECT_EQ(Abs("/a/./b"), "/a/b");
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  EXPECT_EQ(Abs("sub/../f.json"), Join(cwd, "f.json"));
}

}  // namespace
}  // namespace zorv::file
