#include "storage/file/lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "support/testing/temp_home.h"

namespace zorv::file {
namespace {

// Whether another process could take the lock at path now.
bool freeForAnotherProcess(const std::string& path) {
  const pid_t child = ::fork();
  if (child == 0) {
    const int fd = ::open(path.c_str(), O_RDWR);
    ::_exit(fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Work under the lock may call an operation that takes the same lock: it
// goes on at once, and the lock stays held until the outermost one ends.
TEST(ExclusiveLock, NestsWithinAProcessAndExcludesOthers) {
  testsupport::TempHome home;
  const std::string path = LockFilePath(home.path("config.json"));
  {
    const ExclusiveLock outer(path);
    ASSERT_TRUE(outer.Held());
    EXPECT_FALSE(freeForAnotherProcess(path));
    {
      const ExclusiveLock inner(path);
      EXPECT_TRUE(inner.Held());
    }
    EXPECT_FALSE(freeForAnotherProcess(path));
  }
  EXPECT_TRUE(freeForAnotherProcess(path));
  // Taken again afterwards, it is a lock of its own.
  const ExclusiveLock again(path);
  EXPECT_TRUE(again.Held());
  EXPECT_FALSE(freeForAnotherProcess(path));
}

}  // namespace
}  // namespace zorv::file
