#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <utility>

#include "platform/files.h"
#include "platform/handle.h"

namespace zorv::platform {
namespace {

std::error_code lastError() { return {errno, std::generic_category()}; }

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

std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Makes a completed rename durable; a folder that cannot be synced only
// weakens the guarantee after a power loss, so errors are not reported.
void syncDirectory(const std::string& dir) {
  UniqueFd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd) ::fsync(fd.Get());
}

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

}  // namespace

std::error_code ReadWholeFile(const std::string& path, std::string& out) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return lastError();
  out.clear();
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return lastError();
    }
    if (n == 0) break;
    out.append(buffer, static_cast<size_t>(n));
  }
  return {};
}

std::error_code ReadBounded(const std::string& path, std::size_t maxBytes, bool regularOnly,
                            std::string& out, bool& tooLong) {
  tooLong = false;
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!fd) return lastError();
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0) return lastError();
  if (S_ISDIR(st.st_mode)) return std::make_error_code(std::errc::is_a_directory);
  if (regularOnly && !S_ISREG(st.st_mode)) {
    return std::make_error_code(std::errc::invalid_argument);
  }
  // Back to blocking reads: non-blocking was only for opening.
  ::fcntl(fd.Get(), F_SETFL, ::fcntl(fd.Get(), F_GETFL) & ~O_NONBLOCK);
  out.clear();
  char buffer[65536];
  for (;;) {
    const size_t room = maxBytes + 1 - out.size();
    const ssize_t n = ::read(fd.Get(), buffer, std::min(sizeof buffer, room));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return lastError();
    if (n == 0) break;
    out.append(buffer, static_cast<size_t>(n));
    if (out.size() > maxBytes) {
      tooLong = true;
      out.clear();
      break;
    }
  }
  return {};
}

std::string RealPath(const std::string& path) {
  std::unique_ptr<char, decltype(&free)> real(::realpath(path.c_str(), nullptr), &free);
  return real ? std::string(real.get()) : std::string();
}

std::string ReplacementTarget(const std::string& path) {
  std::string current = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
    if (std::string real = RealPath(current); !real.empty()) return real;
    std::string target(PATH_MAX, '\0');
    const ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
    if (n <= 0 || static_cast<size_t>(n) >= target.size()) return current;
    target.resize(static_cast<size_t>(n));
    if (target.front() != '/') {
      // Relative to the folder of the link, whose own links are resolved
      // before any ".." of the target is applied.
      const std::string folder = RealPath(folderOf(current));
      if (folder.empty()) return current;
      target = folder + '/' + target;
    }
    // The folder part as written: cleaning it would apply ".." before links.
    const size_t last = target.rfind('/');
    const std::string folder = RealPath(last == 0 ? "/" : target.substr(0, last));
    if (folder.empty()) return target;
    current = (folder == "/" ? std::string() : folder) + '/' + target.substr(last + 1);
  }
  return current;
}

bool MayWrite(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  if (S_ISDIR(st.st_mode)) return ::access(path.c_str(), W_OK | X_OK) == 0;
  return (st.st_mode & 0222) != 0 && ::access(path.c_str(), W_OK) == 0;
}

PendingReplacement::~PendingReplacement() { discard(); }

PendingReplacement::PendingReplacement(PendingReplacement&& other) noexcept
    : target_(std::move(other.target_)),
      temp_(std::move(other.temp_)),
      handle_(std::exchange(other.handle_, kNone)),
      synced_(other.synced_) {}

PendingReplacement& PendingReplacement::operator=(PendingReplacement&& other) noexcept {
  if (this != &other) {
    discard();
    target_ = std::move(other.target_);
    temp_ = std::move(other.temp_);
    handle_ = std::exchange(other.handle_, kNone);
    synced_ = other.synced_;
  }
  return *this;
}

void PendingReplacement::discard() {
  if (handle_ == kNone) return;
  ::unlink(temp_.c_str());
  CloseDescriptor(static_cast<int>(std::exchange(handle_, kNone)));
}

std::error_code PendingReplacement::Prepare(const std::string& target, std::string_view data,
                                            const std::string& tempPrefix, bool keepAttributes,
                                            bool synced, PendingReplacement& out,
                                            bool& tempCreated) {
  out.discard();
  tempCreated = false;
  struct stat like {};
  if (keepAttributes && ::stat(target.c_str(), &like) != 0) return lastError();
  const std::string dir = folderOf(target);
  std::string temp = (dir == "/" ? std::string() : dir) + '/' + tempPrefix + "XXXXXX";
  UniqueFd fd(::mkostemp(temp.data(), O_CLOEXEC));  // mode 0600
  tempCreated = fd.Valid();
  if (!fd) return lastError();
  ::flock(fd.Get(), LOCK_EX);
  std::error_code ec;
  if (keepAttributes) {
    if (::fchmod(fd.Get(), like.st_mode & 07777) != 0) ec = lastError();
    // Only possible with privileges; a file of our own needs no change.
    if (!ec && (like.st_uid != ::geteuid() || like.st_gid != ::getegid())) {
      [[maybe_unused]] const int ignored = ::fchown(fd.Get(), like.st_uid, like.st_gid);
    }
  }
  if (!ec) ec = writeAll(fd.Get(), data);
  // A content still to come in parts (Append) is flushed by Flush.
  if (!ec && synced && !data.empty() && ::fsync(fd.Get()) != 0) ec = lastError();
  if (ec) {
    ::unlink(temp.c_str());
    return ec;
  }
  out.target_ = target;
  out.temp_ = std::move(temp);
  out.handle_ = fd.Release();
  out.synced_ = synced;
  return {};
}

std::error_code PendingReplacement::Append(std::string_view data) {
  if (handle_ == kNone) return std::make_error_code(std::errc::bad_file_descriptor);
  const std::error_code ec = writeAll(static_cast<int>(handle_), data);
  if (ec) discard();
  return ec;
}

std::error_code PendingReplacement::Flush() {
  if (handle_ == kNone) return std::make_error_code(std::errc::bad_file_descriptor);
  if (!synced_ || ::fsync(static_cast<int>(handle_)) == 0) return {};
  const std::error_code ec = lastError();
  discard();
  return ec;
}

std::error_code PendingReplacement::Commit() {
  if (handle_ == kNone) return std::make_error_code(std::errc::bad_file_descriptor);
  UniqueFd fd(static_cast<int>(std::exchange(handle_, kNone)));
  std::error_code ec;
  if (::rename(temp_.c_str(), target_.c_str()) != 0) {
    ec = lastError();
    ::unlink(temp_.c_str());
  }
  // The lock ends with the descriptor.
  if (!fd.Close() && !ec) ec = lastError();
  if (ec) return ec;
  if (synced_) syncDirectory(folderOf(target_));
  return {};
}

std::error_code ReplaceWithTemporary(const std::string& target, std::string_view data,
                                     const std::string& tempPrefix, bool keepAttributes,
                                     bool synced, bool& tempCreated) {
  PendingReplacement pending;
  if (std::error_code ec = PendingReplacement::Prepare(target, data, tempPrefix, keepAttributes,
                                                       synced, pending, tempCreated)) {
    return ec;
  }
  return pending.Commit();
}

std::error_code RewriteExisting(const std::string& path, std::string_view data) {
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
  if (!fd) return lastError();
  std::error_code ec = writeAll(fd.Get(), data);
  if (!fd.Close() && !ec) ec = lastError();
  return ec;
}

bool RewriteIfPlainFile(const std::string& path, std::string_view data) {
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!fd) return false;
  struct stat st {};
  const bool plain = ::fstat(fd.Get(), &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1 &&
                     st.st_uid == ::geteuid();
  const auto size = static_cast<off_t>(data.size());
  return plain && ::pwrite(fd.Get(), data.data(), data.size(), 0) == static_cast<ssize_t>(size) &&
         (st.st_size == size || ::ftruncate(fd.Get(), size) == 0);
}

void RemoveUnlockedFiles(const std::string& folder, const std::string& prefix) {
  std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
  if (!dir) return;
  const int dirFd = ::dirfd(dir.get());
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string_view entryName = entry->d_name;
    if (!entryName.starts_with(prefix)) continue;
    UniqueFd fd(::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (!fd) continue;
    // A writer that is still at work holds the lock.
    if (::flock(fd.Get(), LOCK_EX | LOCK_NB) == 0) ::unlinkat(dirFd, entry->d_name, 0);
  }
}

std::error_code MakeDirectory(const std::string& path, bool privateFolder) {
  if (::mkdir(path.c_str(), privateFolder ? 0700 : 0777) != 0) return lastError();
  // The permission mask may have taken more than the group and other bits.
  if (privateFolder && ::chmod(path.c_str(), 0700) != 0) return lastError();
  return {};
}

std::error_code CreateIfMissing(const std::string& path) {
  UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
  return fd ? std::error_code{} : lastError();
}

std::error_code MakeTemporaryFolder(const std::string& prefix, std::string& out) {
  std::error_code ec;
  const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
  if (ec) return ec;
  std::string pattern = (base / (prefix + "XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) return lastError();
  out = std::move(pattern);
  return {};
}

std::string InternalPath(std::string_view path) { return std::string(path); }

std::string SystemPathForm(std::string_view path) { return std::string(path); }

bool IsAbsolutePath(std::string_view path) { return !path.empty() && path.front() == '/'; }

size_t PathRootLength(std::string_view path) { return IsAbsolutePath(path) ? 1 : 0; }

std::string WorkingDirectory() {
  std::unique_ptr<char, decltype(&free)> cwd(::getcwd(nullptr, 0), &free);
  return cwd ? std::string(cwd.get()) : std::string();
}

}  // namespace zorv::platform
