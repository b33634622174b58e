#include "storage/file/lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <map>

namespace zorv::file {
namespace {

// The lock files this process holds, with how many objects hold each.
std::map<std::string, int>& heldHere() {
  static std::map<std::string, int> held;
  return held;
}

}  // namespace

ExclusiveLock::ExclusiveLock(const std::string& lockPath) : path_(lockPath) {
  if (const auto it = heldHere().find(lockPath); it != heldHere().end()) {
    ++it->second;
    nested_ = true;
    return;
  }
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
  heldHere()[lockPath] = 1;
}

ExclusiveLock::~ExclusiveLock() {
  if (nested_) {
    --heldHere()[path_];
    return;
  }
  if (fd_ < 0) return;
  heldHere().erase(path_);
  // Closing the descriptor releases the lock. The lock file stays: removing
  // it would let a waiting run lock a file that a newcomer no longer sees.
  ::close(fd_);
}

std::string LockFilePath(const std::string& path) { return path + ".lock"; }

}  // namespace zorv::file
