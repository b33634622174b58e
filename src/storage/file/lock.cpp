#include "storage/file/lock.h"

namespace zorv::file {

// The lock file stays when the lock ends: removing it would let a waiting run
// lock a file that a newcomer no longer sees.
ExclusiveLock::ExclusiveLock(const std::string& lockPath) {
  // A failure leaves nothing locked; the write that follows reports its own.
  [[maybe_unused]] const std::error_code ignored = platform::FileLock::Acquire(lockPath, lock_);
}

std::string LockFilePath(const std::string& path) { return path + ".lock"; }

}  // namespace zorv::file
