#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "platform/handle.h"

namespace zorv::platform {
namespace {

constexpr std::int64_t kNanosPerSecond = 1000000000;

std::error_code lastError() { return {errno, std::generic_category()}; }

std::int64_t modifiedNs(const struct stat& st) {
#if defined(ZORV_HAVE_STAT_MTIM)
  return std::int64_t{st.st_mtim.tv_sec} * kNanosPerSecond + st.st_mtim.tv_nsec;
#elif defined(ZORV_HAVE_STAT_MTIMESPEC)
  return std::int64_t{st.st_mtimespec.tv_sec} * kNanosPerSecond + st.st_mtimespec.tv_nsec;
#else
  return std::int64_t{st.st_mtime} * kNanosPerSecond;
#endif
}

FileInfo infoOf(const struct stat& st) {
  FileInfo info;
  if (S_ISREG(st.st_mode)) {
    info.kind = FileKind::Regular;
  } else if (S_ISDIR(st.st_mode)) {
    info.kind = FileKind::Directory;
  } else if (S_ISLNK(st.st_mode)) {
    info.kind = FileKind::Link;
  }
  info.size = static_cast<std::uint64_t>(st.st_size);
  info.modifiedNs = modifiedNs(st);
  info.id = static_cast<std::uint64_t>(st.st_ino);
  info.volume = static_cast<std::uint64_t>(st.st_dev);
  info.permissions = static_cast<std::uint32_t>(st.st_mode & 07777);
  info.ownedByUser = st.st_uid == ::geteuid();
  return info;
}

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

struct Mapping {
  void* address = MAP_FAILED;
  std::size_t length = 0;
  ~Mapping() {
    if (address != MAP_FAILED) ::munmap(address, length);
  }
};

// Reads the file the ordinary way, for files and file systems that cannot
// be mapped.
std::error_code readFile(int fd, std::size_t size, std::size_t padding, FileContent& out) {
  auto text = std::make_shared<std::string>();
  text->reserve(size + padding);
  text->resize(size);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::read(fd, text->data() + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return lastError();
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  text->resize(done);
  text->append(padding, '\0');
  out.data = text->data();
  out.size = done;
  out.readable = text->size();
  out.owner = std::move(text);
  return {};
}

}  // namespace

std::error_code GetFileInfo(const std::string& path, FileInfo& info, bool followLinks) {
  struct stat st {};
  if ((followLinks ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0) {
    return lastError();
  }
  info = infoOf(st);
  return {};
}

std::error_code ListDirectory(const std::string& path, std::vector<std::string>& names) {
  std::unique_ptr<DIR, DirCloser> dir(::opendir(path.c_str()));
  if (!dir) return lastError();
  names.clear();
  errno = 0;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  if (errno != 0) return lastError();
  std::sort(names.begin(), names.end());
  return {};
}

std::error_code RemoveFile(const std::string& path) {
  return ::unlink(path.c_str()) == 0 ? std::error_code{} : lastError();
}

std::error_code RemoveEmptyFolder(const std::string& path) {
  return ::rmdir(path.c_str()) == 0 ? std::error_code{} : lastError();
}

std::int64_t NowNs() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return std::int64_t{now.tv_sec} * kNanosPerSecond + now.tv_nsec;
}

std::error_code SetModifiedTime(const std::string& path, std::int64_t ns, bool followLinks) {
  const timespec times[2] = {
      {0, UTIME_OMIT},
      {static_cast<time_t>(ns / kNanosPerSecond), static_cast<long>(ns % kNanosPerSecond)}};
  if (::utimensat(AT_FDCWD, path.c_str(), times, followLinks ? 0 : AT_SYMLINK_NOFOLLOW) != 0) {
    return {errno, std::generic_category()};
  }
  return {};
}

FileLock::~FileLock() {
  // Closing the descriptor releases the lock.
  if (handle_ != kNone) CloseDescriptor(static_cast<int>(handle_));
}

FileLock::FileLock(FileLock&& other) noexcept : handle_(other.handle_) { other.handle_ = kNone; }

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    if (handle_ != kNone) CloseDescriptor(static_cast<int>(handle_));
    handle_ = other.handle_;
    other.handle_ = kNone;
  }
  return *this;
}

std::error_code FileLock::Acquire(const std::string& path, FileLock& out) {
  UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!fd) return lastError();
  int rc = 0;
  do {
    rc = ::flock(fd.Get(), LOCK_EX);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) return lastError();
  out = FileLock();
  out.handle_ = fd.Release();
  return {};
}

bool MapSmallRegularFile(const std::string& path, std::size_t maxSize, FileContent& out) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  if (!fd) return false;
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 ||
      static_cast<std::size_t>(st.st_size) > maxSize) {
    return false;
  }
  const auto size = static_cast<std::size_t>(st.st_size);
  auto mapping = std::make_shared<Mapping>();
  // A small file is read: the mapping's own calls cost more than the copy.
  constexpr std::size_t kReadUpTo = std::size_t{64} * 1024;
  if (size > kReadUpTo) {
    mapping->address = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd.Get(), 0);
  }
  if (mapping->address == MAP_FAILED) {
    FileContent read;
    if (readFile(fd.Get(), size, 0, read) || read.size != size) return false;
    out = std::move(read);
    return true;
  }
  mapping->length = size;
  out.data = static_cast<const char*>(mapping->address);
  out.size = size;
  out.readable = size;
  out.owner = std::move(mapping);
  return true;
}

std::error_code MapFile(const std::string& path, std::size_t padding, bool preload,
                        FileContent& out, FileInfo& info) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return lastError();
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0) return lastError();
  if (S_ISDIR(st.st_mode)) return std::make_error_code(std::errc::is_a_directory);
  std::error_code ec;
  if (!S_ISREG(st.st_mode) || st.st_size == 0) {
    ec = readFile(fd.Get(), static_cast<std::size_t>(st.st_size), padding, out);
  } else {
    // An anonymous area longer than the file by at least the padding, with
    // the file mapped over its start: the bytes behind the end read as zeros.
    const auto size = static_cast<std::size_t>(st.st_size);
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    auto mapping = std::make_shared<Mapping>();
    mapping->length = (size + page - 1) / page * page + (padding + page - 1) / page * page;
    if (mapping->length < size + padding) mapping->length += page;
    mapping->address =
        ::mmap(nullptr, mapping->length, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    void* file = MAP_FAILED;
    if (mapping->address != MAP_FAILED) {
      int flags = MAP_PRIVATE | MAP_FIXED;
#if defined(ZORV_HAVE_MAP_POPULATE)
      if (preload) flags |= MAP_POPULATE;
#else
      (void)preload;
#endif
      file = ::mmap(mapping->address, size, PROT_READ, flags, fd.Get(), 0);
    }
    if (file == MAP_FAILED) {
      ec = readFile(fd.Get(), size, padding, out);
    } else {
      out.data = static_cast<const char*>(mapping->address);
      out.size = size;
      out.readable = mapping->length;
      out.owner = std::move(mapping);
    }
  }
  if (!ec) info = infoOf(st);
  return ec;
}

}  // namespace zorv::platform
