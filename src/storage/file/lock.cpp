#include "storage/file/lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace zorv::file {

ExclusiveLock::ExclusiveLock(const std::string& lockPath) {
  const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return;
  int rc = 0;
  do {
    rc = ::flock(fd, LOCK_EX);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    ::close(fd);
    return;
  }
  fd_ = fd;
}

ExclusiveLock::~ExclusiveLock() {
  // Closing the descriptor releases the lock. The lock file stays: removing
  // it would let a waiting run lock a file that a newcomer no longer sees.
  if (fd_ >= 0) ::close(fd_);
}

std::string LockFilePath(const std::string& path) { return path + ".lock"; }

}  // namespace zorv::file
