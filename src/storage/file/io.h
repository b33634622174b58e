#pragma once

#include <string>
#include <string_view>
#include <system_error>

#include "platform/files.h"

// File system primitives with the error of the operating system as result.
namespace zorv::file {

// What a write does with a symbolic link at the path it writes.
enum class LinkAtPath {
  Follow,   // the link stays; the file it points to is replaced or created
  Replace,  // the link itself is replaced by the file (for files the user never chose)
};

// Whether a write is flushed to the disk before it counts as done.
enum class Durability {
  Synced,    // file and folder are flushed: the new content survives a power loss
  Unsynced,  // for files whose loss is harmless; still never torn
};

// Replaces the file at path with data, or creates it, with mode 0600. The data
// is written to a temporary file in the same folder (".NAME.tmp-XXXXXX",
// locked while it is written), flushed to the disk unless Unsynced, and then
// renamed over the target, so the target holds either its old or its new
// content, never a part of it, also after a crash or on a full disk.
// On failure no temporary file is left behind.
std::error_code WriteFileAtomically(const std::string& path, std::string_view data,
                                    LinkAtPath link = LinkAtPath::Follow,
                                    Durability durability = Durability::Synced);

// Writes data over the content of the file at path in place when it is a
// regular file of this user with no other link to it (no folder entry
// changes: cheap for a file rewritten on every run); anything else at path
// (nothing, a symbolic or hard link, another kind of file) is replaced as by
// WriteFileAtomically with LinkAtPath::Replace and Durability::Unsynced. For
// files whose loss or a torn write is harmless.
std::error_code RewriteFileInPlace(const std::string& path, std::string_view data);

// Removes the temporary files of writes to folder/name that ended with the
// writing process (killed before the rename); a temporary file that another
// process is still writing stays.
void RemoveStaleTemporaryFiles(const std::string& folder, std::string_view name);

// A new content for the file at a path, written to its temporary file (as
// by WriteFileAtomically) and flushed, that takes the file's place only on
// Commit: a write that fails for lack of space fails before anything that
// depends on it is changed. Without a Commit the temporary file is removed.
class PendingFile {
 public:
  PendingFile() = default;
  ~PendingFile();
  PendingFile(PendingFile&& other) noexcept;
  PendingFile& operator=(PendingFile&& other) noexcept;
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  // Writes data beside the file at path (a symbolic link there is followed).
  static std::error_code Prepare(const std::string& path, std::string_view data, PendingFile& out);
  // Renames the temporary file over the target and flushes the folder.
  std::error_code Commit();

 private:
  platform::PendingReplacement pending_;
};

// A new content for the file at a path made in parts, for contents too large
// to hold in memory as a whole: written to its temporary file (as by
// WriteFileAtomically, same name, mode and lock) through a buffer of bounded
// size, and put in the file's place only by Commit, so the file holds its old
// content until the new one is complete. Without a Commit, or after any
// failure, the temporary file is removed.
class StreamedFile {
 public:
  // Room of the buffer: parts are gathered up to this size before a write.
  static constexpr size_t kBufferSize = size_t{1} << 20;

  // Starts the temporary file beside the file at path.
  std::error_code Open(const std::string& path, LinkAtPath link = LinkAtPath::Follow,
                       Durability durability = Durability::Synced);
  // Appends data to the new content; after a failure nothing more is
  // written (the failure is Commit's result).
  void Write(std::string_view data);
  // Writes out the rest, flushes it (unless Unsynced) and renames the
  // temporary file over the target: the first failure of any step.
  std::error_code Commit();

 private:
  std::error_code writeOut();
  platform::PendingReplacement pending_;
  std::string buffer_;
  std::error_code error_ = std::make_error_code(std::errc::bad_file_descriptor);
};

// Removes the temporary files of writes to the file at path (a symbolic link
// there is followed, as by a write) that no process is writing any more.
void RemoveStaleTemporaryFilesOf(const std::string& path);

// Replaces the content of the existing file at path the same way, keeping
// its mode and owner. Where no temporary file can be made next to it (a
// folder without write permission), the file is rewritten in place.
std::error_code ReplaceFileKeepingMode(const std::string& path, std::string_view data);

// The whole content of the file at path.
std::error_code ReadWholeFile(const std::string& path, std::string& out);

// The whole content of the regular file at path (following links), at most
// maxBytes long. Anything else (a folder, a device, a named pipe, a socket)
// is refused without waiting for it ("Invalid argument", "Is a directory"),
// a longer file with "File too large".
std::error_code ReadRegularFile(const std::string& path, size_t maxBytes, std::string& out);

// Creates the folder and every missing parent with mode 0777 before the
// process permission mask; an existing folder is success.
std::error_code MakeDirectories(const std::string& path);

// The same, but the folder itself, when it is created, gets mode 0700
// whatever the permission mask (for folders that hold a session).
std::error_code MakePrivateDirectories(const std::string& path);

// The error of examining path (following links); no error when it exists.
// `isDirectory` is set when it exists.
std::error_code Examine(const std::string& path, bool& isDirectory);

}  // namespace zorv::file
