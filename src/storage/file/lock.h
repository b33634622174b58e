#pragma once

#include <string>

#include "platform/files.h"

// An exclusive advisory lock held on a lock file for as long as the object
// lives. Runs that read, change and replace the same file serialise through
// it; the lock ends with the object or with the process. Within one process
// the lock nests: a lock on a path this process holds already is held at
// once and the outermost one releases it, so that work done under the lock
// may call operations that take it themselves.
namespace zorv::file {

class ExclusiveLock {
 public:
  // Creates the lock file (mode 0600) when missing and waits until this
  // process holds the lock. Where the lock file cannot be opened (a read-only
  // folder), nothing is locked: the write that follows reports its own error.
  explicit ExclusiveLock(const std::string& lockPath);
  ~ExclusiveLock();
  ExclusiveLock(const ExclusiveLock&) = delete;
  ExclusiveLock& operator=(const ExclusiveLock&) = delete;

  bool Held() const { return nested_ || lock_.Held(); }

 private:
  std::string path_;
  bool nested_ = false;
  platform::FileLock lock_;
};

// The lock file that guards the file at path: the same name with ".lock".
std::string LockFilePath(const std::string& path);

}  // namespace zorv::file
