#include "storage/file/io.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <utility>

#include "storage/file/path.h"

namespace zorv::file {
namespace {

std::error_code lastError() { return {errno, std::system_category()}; }

std::error_code writeAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return lastError();
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return {};
}

std::string resolved(const std::string& path) {
  std::unique_ptr<char, decltype(&free)> real(::realpath(path.c_str(), nullptr), &free);
  return real ? std::string(real.get()) : std::string();
}

// The file that a write to path replaces: the file a symbolic link leads to,
// otherwise path itself. A link to a file that does not exist yet leads to
// that file in the link's real folder, so that it is created there, as a
// plain write through the link would do; a link into a missing folder leads
// there, and the write fails.
std::string replacementTarget(const std::string& path) {
  std::string current = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
    if (std::string real = resolved(current); !real.empty()) return real;
    std::string target(PATH_MAX, '\0');
    const ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
    if (n <= 0 || static_cast<size_t>(n) >= target.size()) return current;
    target.resize(static_cast<size_t>(n));
    if (target.front() != kPathSeparator) {
      // Relative to the folder of the link, whose own links are resolved
      // before any ".." of the target is applied.
      const std::string folder = resolved(Dir(current));
      if (folder.empty()) return current;
      target = folder + kPathSeparator + target;
    }
    // The folder part as written: cleaning it would apply ".." before links.
    const size_t last = target.rfind(kPathSeparator);
    const std::string folder = resolved(last == 0 ? "/" : target.substr(0, last));
    if (folder.empty()) return target;
    current = Join(folder, target.substr(last + 1));
  }
  return current;
}

// Makes a completed rename durable; a folder that cannot be synced only
// weakens the guarantee after a power loss, so errors are not reported.
void syncDirectory(const std::string& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

std::string temporaryPrefix(std::string_view name) { return "." + std::string(name) + ".tmp-"; }

// Writes data to a fresh temporary file next to target (mode 0600, or the
// mode and owner of `like`), flushed unless Unsynced. The temporary file is
// locked until it has its final name, so that RemoveStaleTemporaryFiles can
// tell it from one whose writer is gone. On failure it is removed again.
std::error_code writeTemporary(const std::string& target, std::string_view data,
                               const struct stat* like, Durability durability, std::string& temp,
                               int& fdOut, bool& tempCreated) {
  temp = Join(Dir(target), temporaryPrefix(Base(target)) + "XXXXXX");
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);  // mode 0600
  tempCreated = fd >= 0;
  if (fd < 0) return lastError();
  ::flock(fd, LOCK_EX);
  std::error_code ec;
  if (like != nullptr) {
    if (::fchmod(fd, like->st_mode & 07777) != 0) ec = lastError();
    // Only possible with privileges; a file of our own needs no change.
    if (!ec && (like->st_uid != ::geteuid() || like->st_gid != ::getegid())) {
      [[maybe_unused]] const int ignored = ::fchown(fd, like->st_uid, like->st_gid);
    }
  }
  if (!ec) ec = writeAll(fd, data);
  if (!ec && durability == Durability::Synced && ::fsync(fd) != 0) ec = lastError();
  if (ec) {
    ::unlink(temp.c_str());
    ::close(fd);
    return ec;
  }
  fdOut = fd;
  return {};
}

// Gives the written temporary file its final name; the lock ends with it.
std::error_code commitTemporary(const std::string& target, const std::string& temp, int fd,
                                Durability durability) {
  std::error_code ec;
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    ec = lastError();
    ::unlink(temp.c_str());
  }
  if (::close(fd) != 0 && !ec) ec = lastError();
  if (ec) return ec;
  if (durability == Durability::Synced) syncDirectory(Dir(target));
  return {};
}

// Writes data to a temporary file next to target and renames it over target.
std::error_code replaceAtomically(const std::string& target, std::string_view data,
                                  const struct stat* like, bool& tempCreated,
                                  Durability durability = Durability::Synced) {
  std::string temp;
  int fd = -1;
  if (std::error_code ec = writeTemporary(target, data, like, durability, temp, fd, tempCreated)) {
    return ec;
  }
  return commitTemporary(target, temp, fd, durability);
}

std::error_code makeDirectories(const std::string& rawPath, bool privateLeaf) {
  const std::string path = Clean(rawPath);
  bool isDirectory = false;
  if (std::error_code ec = Examine(path, isDirectory); !ec) {
    return isDirectory ? std::error_code{} : std::make_error_code(std::errc::not_a_directory);
  }
  const std::string parent = Dir(path);
  if (parent != path && parent != "." && parent != "/") {
    if (std::error_code ec = makeDirectories(parent, false)) return ec;
  }
  if (::mkdir(path.c_str(), privateLeaf ? 0700 : 0777) != 0) {
    const std::error_code ec = lastError();
    // Created in the meantime by someone else.
    if (ec == std::errc::file_exists && !Examine(path, isDirectory) && isDirectory) return {};
    return ec;
  }
  // The permission mask may have taken more than the group and other bits.
  if (privateLeaf && ::chmod(path.c_str(), 0700) != 0) return lastError();
  return {};
}

std::error_code rewriteInPlace(const std::string& path, std::string_view data) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) return lastError();
  std::error_code ec = writeAll(fd, data);
  if (::close(fd) != 0 && !ec) ec = lastError();
  return ec;
}

}  // namespace

std::error_code WriteFileAtomically(const std::string& path, std::string_view data, LinkAtPath link,
                                    Durability durability) {
  bool tempCreated = false;
  const std::string target = link == LinkAtPath::Follow ? replacementTarget(path) : path;
  return replaceAtomically(target, data, nullptr, tempCreated, durability);
}

std::error_code RewriteFileInPlace(const std::string& path, std::string_view data) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0) {
    struct stat st {};
    const bool plain = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1 &&
                       st.st_uid == ::geteuid();
    const auto size = static_cast<off_t>(data.size());
    const bool written = plain &&
                         ::pwrite(fd, data.data(), data.size(), 0) == static_cast<ssize_t>(size) &&
                         (st.st_size == size || ::ftruncate(fd, size) == 0);
    ::close(fd);
    if (written) return {};
  }
  return WriteFileAtomically(path, data, LinkAtPath::Replace, Durability::Unsynced);
}

PendingFile::~PendingFile() { discard(); }

PendingFile::PendingFile(PendingFile&& other) noexcept
    : target_(std::move(other.target_)), temp_(std::move(other.temp_)), fd_(other.fd_) {
  other.fd_ = -1;
}

PendingFile& PendingFile::operator=(PendingFile&& other) noexcept {
  if (this != &other) {
    discard();
    target_ = std::move(other.target_);
    temp_ = std::move(other.temp_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

void PendingFile::discard() {
  if (fd_ < 0) return;
  ::unlink(temp_.c_str());
  ::close(fd_);
  fd_ = -1;
}

std::error_code PendingFile::Prepare(const std::string& path, std::string_view data,
                                     PendingFile& out) {
  out.discard();
  PendingFile pending;
  pending.target_ = replacementTarget(path);
  bool tempCreated = false;
  if (std::error_code ec = writeTemporary(pending.target_, data, nullptr, Durability::Synced,
                                          pending.temp_, pending.fd_, tempCreated)) {
    return ec;
  }
  out = std::move(pending);
  return {};
}

std::error_code PendingFile::Commit() {
  if (fd_ < 0) return std::make_error_code(std::errc::bad_file_descriptor);
  const int fd = fd_;
  fd_ = -1;
  return commitTemporary(target_, temp_, fd, Durability::Synced);
}

void RemoveStaleTemporaryFilesOf(const std::string& path) {
  const std::string target = replacementTarget(path);
  RemoveStaleTemporaryFiles(Dir(target), Base(target));
}

void RemoveStaleTemporaryFiles(const std::string& folder, std::string_view name) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  const std::string prefix = temporaryPrefix(name);
  const int dirFd = ::dirfd(dir);
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view entryName = entry->d_name;
    if (!entryName.starts_with(prefix)) continue;
    const int fd = ::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) continue;
    // A writer that is still at work holds the lock.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) ::unlinkat(dirFd, entry->d_name, 0);
    ::close(fd);
  }
  ::closedir(dir);
}

std::error_code ReplaceFileKeepingMode(const std::string& path, std::string_view data) {
  const std::string target = replacementTarget(path);
  struct stat st {};
  if (::stat(target.c_str(), &st) != 0) return lastError();
  bool tempCreated = false;
  const std::error_code ec = replaceAtomically(target, data, &st, tempCreated);
  const bool folderLocked =
      ec == std::errc::permission_denied || ec == std::errc::operation_not_permitted;
  if (!tempCreated && folderLocked) return rewriteInPlace(target, data);
  return ec;
}

std::error_code ReadWholeFile(const std::string& path, std::string& out) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return lastError();
  out.clear();
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      const std::error_code ec = lastError();
      ::close(fd);
      return ec;
    }
    if (n == 0) break;
    out.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return {};
}

std::error_code ReadRegularFile(const std::string& path, size_t maxBytes, std::string& out) {
  // Not blocking: a named pipe in place of the file must not stall the run.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return lastError();
  struct stat st {};
  std::error_code ec;
  if (::fstat(fd, &st) != 0) {
    ec = lastError();
  } else if (!S_ISREG(st.st_mode)) {
    ec = std::make_error_code(S_ISDIR(st.st_mode) ? std::errc::is_a_directory
                                                  : std::errc::invalid_argument);
  } else if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
    ec = std::make_error_code(std::errc::file_too_large);
  }
  out.clear();
  if (!ec) {
    // The size may change while the file is read; the limit holds anyway.
    out.resize(static_cast<size_t>(st.st_size));
    size_t done = 0;
    for (;;) {
      if (done == out.size()) out.resize(done + 4096);
      const ssize_t n = ::read(fd, out.data() + done, out.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        ec = lastError();
        break;
      }
      if (n == 0) break;
      done += static_cast<size_t>(n);
      if (done > maxBytes) {
        ec = std::make_error_code(std::errc::file_too_large);
        break;
      }
    }
    out.resize(ec ? 0 : done);
  }
  ::close(fd);
  return ec;
}

std::error_code MakeDirectories(const std::string& path) { return makeDirectories(path, false); }

std::error_code MakePrivateDirectories(const std::string& path) {
  return makeDirectories(path, true);
}

std::error_code Examine(const std::string& path, bool& isDirectory) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return lastError();
  isDirectory = S_ISDIR(st.st_mode);
  return {};
}

}  // namespace zorv::file
