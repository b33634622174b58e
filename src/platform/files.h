#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

// File system calls whose form differs between operating systems. Paths are
// UTF-8; errors are the system's, as std::error_code in the generic category
// where the system's error has a portable meaning.
namespace zorv::platform {

enum class FileKind { Regular, Directory, Link, Other };

// What the system tells about a file.
struct FileInfo {
  FileKind kind = FileKind::Other;
  std::uint64_t size = 0;
  std::int64_t modifiedNs = 0;  // nanoseconds since the epoch
  // Tells one file from another on the same volume (the inode, or the
  // Windows file index): a file replaced by a rename has another one.
  std::uint64_t id = 0;
};

// Follows a symbolic link at path unless `followLinks` is false (then a link
// is reported as FileKind::Link).
std::error_code GetFileInfo(const std::string& path, FileInfo& info, bool followLinks = true);

// The names in a folder except "." and "..", sorted.
std::error_code ListDirectory(const std::string& path, std::vector<std::string>& names);

// The content of the regular file at path, read whole, when it is no
// symbolic link, not empty and at most maxSize bytes long; false otherwise.
// Never waits for a writer (a FIFO at path is not opened for reading).
bool ReadSmallRegularFile(const std::string& path, std::size_t maxSize, std::string& out);

// Removes a file (not a folder).
std::error_code RemoveFile(const std::string& path);
// Removes an empty folder.
std::error_code RemoveEmptyFolder(const std::string& path);

// The current time on the same clock as FileInfo::modifiedNs.
std::int64_t NowNs();

// An exclusive lock held on a lock file for as long as the object lives;
// it ends with the object or with the process.
class FileLock {
 public:
  FileLock() = default;
  ~FileLock();
  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Creates the lock file when missing (mode 0600; a symbolic link at path
  // is refused) and waits until this process holds the lock.
  static std::error_code Acquire(const std::string& path, FileLock& out);
  bool Held() const { return handle_ != kNone; }

 private:
  static constexpr std::intptr_t kNone = -1;
  std::intptr_t handle_ = kNone;
};

// A file's content, mapped into memory where the system can, else read.
// The `readable` bytes from `data` may be read; those behind `size` are
// zeros. The content stays valid while `owner` (or a copy) lives.
struct FileContent {
  const char* data = nullptr;
  std::size_t size = 0;
  std::size_t readable = 0;
  std::shared_ptr<const void> owner;
};

// Maps the regular file at path with at least `padding` zero bytes behind
// its content. A file that cannot be mapped (empty, no regular file, a file
// system that does not map) is read instead, with the same padding. With
// `preload` false the pages of a mapping are read when they are touched.
// A folder is std::errc::is_a_directory.
std::error_code MapFile(const std::string& path, std::size_t padding, bool preload,
                        FileContent& out, FileInfo& info);

}  // namespace zorv::platform
