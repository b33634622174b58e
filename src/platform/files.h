#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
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
  std::uint64_t volume = 0;  // the device, or the volume's serial number
  // The permission bits (POSIX mode & 07777; on Windows 0444 for a
  // read-only file, else 0666, and 0111 more for a folder).
  std::uint32_t permissions = 0;
  // Whether this process's user owns it (always so on Windows, where the
  // user's folders keep other users out).
  bool ownedByUser = false;
};

// Follows a symbolic link at path unless `followLinks` is false (then a link
// is reported as FileKind::Link).
std::error_code GetFileInfo(const std::string& path, FileInfo& info, bool followLinks = true);

// The names in a folder except "." and "..", sorted.
std::error_code ListDirectory(const std::string& path, std::vector<std::string>& names);

// Removes a file (not a folder).
std::error_code RemoveFile(const std::string& path);
// Removes an empty folder.
std::error_code RemoveEmptyFolder(const std::string& path);

// The current time on the same clock as FileInfo::modifiedNs.
std::int64_t NowNs();

// Sets the last modification time (nanoseconds since the epoch, the clock of
// NowNs) of the file or folder at path, or of a symbolic link itself when
// `followLinks` is false.
std::error_code SetModifiedTime(const std::string& path, std::int64_t ns, bool followLinks = true);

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

// The content of the regular file at path, when it is no symbolic link, not
// empty and at most maxSize bytes long; false otherwise. Never waits for a
// writer (a FIFO at path is not opened for reading). A file larger than a
// few pages is mapped where the system allows it (no padding: `readable` is
// the size), so a reader that uses a small part of it pays for the pages it
// touches, not for a copy of the whole; others are read.
bool MapSmallRegularFile(const std::string& path, std::size_t maxSize, FileContent& out);

// --- Reading and replacing whole files ---

// The whole content of the file at path.
std::error_code ReadWholeFile(const std::string& path, std::string& out);

// Reads the file at path up to one byte more than maxBytes (an endless
// source is refused, not exhausted): `tooLong` when it holds more. Opening
// never waits (a named pipe without writer); the reads then do. A folder is
// std::errc::is_a_directory; with `regularOnly` any other kind than a
// regular file is std::errc::invalid_argument.
std::error_code ReadBounded(const std::string& path, std::size_t maxBytes, bool regularOnly,
                            std::string& out, bool& tooLong);

// The absolute path with every symbolic link resolved; empty when path
// does not exist.
std::string RealPath(const std::string& path);

// The file that a write to path replaces: the file a symbolic link leads to,
// otherwise path itself. A link to a file that does not exist yet leads to
// that file in the link's real folder, so that it is created there, as a
// plain write through the link would do; a link into a missing folder leads
// there, and the write fails.
std::string ReplacementTarget(const std::string& path);

// Whether this process may write the file (or, for a folder, create files
// in it). A file without any write permission bit counts as read-only also
// for a process that could write it anyway.
bool MayWrite(const std::string& path);

// A temporary file beside a target, written and flushed but not yet in the
// target's place (see ReplaceWithTemporary): Commit renames it over the
// target; without a Commit it is removed when the object goes.
class PendingReplacement {
 public:
  PendingReplacement() = default;
  ~PendingReplacement();
  PendingReplacement(PendingReplacement&& other) noexcept;
  PendingReplacement& operator=(PendingReplacement&& other) noexcept;
  PendingReplacement(const PendingReplacement&) = delete;
  PendingReplacement& operator=(const PendingReplacement&) = delete;

  static std::error_code Prepare(const std::string& target, std::string_view data,
                                 const std::string& tempPrefix, bool keepAttributes, bool synced,
                                 PendingReplacement& out, bool& tempCreated);
  // Writes more data to the end of the temporary file (for a content made
  // in parts); on failure the temporary file is removed.
  std::error_code Append(std::string_view data);
  // Flushes what was appended to the disk when the replacement is synced;
  // on failure the temporary file is removed.
  std::error_code Flush();
  std::error_code Commit();
  bool Pending() const { return handle_ != kNone; }

 private:
  void discard();
  static constexpr std::intptr_t kNone = -1;
  std::string target_;
  std::string temp_;
  std::intptr_t handle_ = kNone;
  bool synced_ = false;
};

// Writes data to a fresh temporary file in target's folder, named
// tempPrefix and six random characters (mode 0600, or the permissions and
// owner of the existing target with `keepAttributes`), flushed to the disk
// when `synced`, and renames it over target. The temporary file is locked
// until it has its final name, so that RemoveStaleTemporaryFiles can tell it
// from one whose writer is gone. On failure no temporary file is left;
// `tempCreated` tells whether one could be made at all.
std::error_code ReplaceWithTemporary(const std::string& target, std::string_view data,
                                     const std::string& tempPrefix, bool keepAttributes,
                                     bool synced, bool& tempCreated);

// Truncates the existing file at path and writes data into it.
std::error_code RewriteExisting(const std::string& path, std::string_view data);

// Writes data over the content of the file at path in place when it is a
// regular file of this user with no other link to it; false (nothing
// changed) for anything else.
bool RewriteIfPlainFile(const std::string& path, std::string_view data);

// Removes the files in folder whose names start with prefix and that no
// process holds locked (see ReplaceWithTemporary).
void RemoveUnlockedFiles(const std::string& folder, const std::string& prefix);

// Creates one folder: mode 0777 before the permission mask, or 0700 with
// `privateFolder` whatever the mask.
std::error_code MakeDirectory(const std::string& path, bool privateFolder);

// Creates the file when it does not exist (mode 0666 before the mask) and
// leaves an existing one as it is.
std::error_code CreateIfMissing(const std::string& path);

// Creates a new private folder (mode 0700) in the system's folder for
// temporary files, named prefix and six random characters, and gives its
// path ("/" as separator) in `out`.
std::error_code MakeTemporaryFolder(const std::string& prefix, std::string& out);

// --- Paths ---

// Whether the path is absolute ("/..." on POSIX; "C:/...", "//server/..."
// on Windows, with either separator).
bool IsAbsolutePath(std::string_view path);

// The length of the root at the start of a path in the program's form ("/"
// as separator): what cleaning keeps as it is and ".." cannot climb above;
// 0 for a relative path. "/" on POSIX; on Windows also "C:/",
// "//server/share", "//?/C:", "//?/UNC/server/share" and "//./device".
size_t PathRootLength(std::string_view path);

// A path as the program keeps it: "/" as separator (on Windows "\" is
// turned into "/"; elsewhere the path as it is).
std::string InternalPath(std::string_view path);

// A path in the system's own form, for the user's eyes and for what is
// derived from the path's text: "\" as separator on Windows.
std::string SystemPathForm(std::string_view path);

// The working directory in the system's form (links resolved); empty when
// it cannot be told.
std::string WorkingDirectory();

}  // namespace zorv::platform
