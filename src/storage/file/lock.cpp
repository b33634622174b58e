#include "storage/file/lock.h"

#include <map>

namespace zorv::file {
namespace {

// The lock files this process holds, with how many objects hold each.
std::map<std::string, int>& heldHere() {
  static std::map<std::string, int> held;
  return held;
}

}  // namespace

// The lock file stays when the lock ends: removing it would let a waiting run
// lock a file that a newcomer no longer sees.
ExclusiveLock::ExclusiveLock(const std::string& lockPath) : path_(lockPath) {
  if (const auto it = heldHere().find(lockPath); it != heldHere().end()) {
    ++it->second;
    nested_ = true;
    return;
  }
  // A failure leaves nothing locked; the write that follows reports its own.
  [[maybe_unused]] const std::error_code ignored = platform::FileLock::Acquire(lockPath, lock_);
  if (lock_.Held()) heldHere()[lockPath] = 1;
}

ExclusiveLock::~ExclusiveLock() {
  if (nested_) {
    --heldHere()[path_];
  } else if (lock_.Held()) {
    // The platform lock ends with its member, right after this.
    heldHere().erase(path_);
  }
}

std::string LockFilePath(const std::string& path) { return path + ".lock"; }

}  // namespace zorv::file
