#include "storage/file/io.h"

#include "platform/files.h"
#include "storage/file/path.h"

namespace zorv::file {
namespace {

std::string temporaryPrefix(std::string_view name) { return "." + std::string(name) + ".tmp-"; }

// Writes data to a fresh temporary file next to target and renames it over
// target (platform::ReplaceWithTemporary).
std::error_code replaceAtomically(const std::string& target, std::string_view data,
                                  bool keepAttributes, bool& tempCreated,
                                  Durability durability = Durability::Synced) {
  return platform::ReplaceWithTemporary(target, data, temporaryPrefix(Base(target)), keepAttributes,
                                        durability == Durability::Synced, tempCreated);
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
  if (const std::error_code ec = platform::MakeDirectory(path, privateLeaf)) {
    // Created in the meantime by someone else.
    if (ec == std::errc::file_exists && !Examine(path, isDirectory) && isDirectory) return {};
    return ec;
  }
  return {};
}

}  // namespace

std::error_code WriteFileAtomically(const std::string& path, std::string_view data, LinkAtPath link,
                                    Durability durability) {
  bool tempCreated = false;
  const std::string target = link == LinkAtPath::Follow ? platform::ReplacementTarget(path) : path;
  return replaceAtomically(target, data, false, tempCreated, durability);
}

std::error_code RewriteFileInPlace(const std::string& path, std::string_view data) {
  if (platform::RewriteIfPlainFile(path, data)) return {};
  return WriteFileAtomically(path, data, LinkAtPath::Replace, Durability::Unsynced);
}

PendingFile::~PendingFile() = default;
PendingFile::PendingFile(PendingFile&& other) noexcept = default;
PendingFile& PendingFile::operator=(PendingFile&& other) noexcept = default;

std::error_code PendingFile::Prepare(const std::string& path, std::string_view data,
                                     PendingFile& out) {
  const std::string target = platform::ReplacementTarget(path);
  bool tempCreated = false;
  return platform::PendingReplacement::Prepare(target, data, temporaryPrefix(Base(target)), false,
                                               true, out.pending_, tempCreated);
}

std::error_code PendingFile::Commit() { return pending_.Commit(); }

std::error_code StreamedFile::Open(const std::string& path, LinkAtPath link,
                                   Durability durability) {
  const std::string target = link == LinkAtPath::Follow ? platform::ReplacementTarget(path) : path;
  bool tempCreated = false;
  buffer_.clear();
  buffer_.reserve(kBufferSize);
  error_ = platform::PendingReplacement::Prepare(target, {}, temporaryPrefix(Base(target)), false,
                                                 durability == Durability::Synced, pending_,
                                                 tempCreated);
  return error_;
}

std::error_code StreamedFile::writeOut() {
  if (!error_ && !buffer_.empty()) error_ = pending_.Append(buffer_);
  buffer_.clear();
  return error_;
}

void StreamedFile::Write(std::string_view data) {
  if (error_) return;
  if (buffer_.size() + data.size() > kBufferSize && writeOut()) return;
  if (data.size() >= kBufferSize) {
    error_ = pending_.Append(data);
    return;
  }
  buffer_.append(data);
}

std::error_code StreamedFile::Commit() {
  std::error_code ec = writeOut();
  if (!ec) ec = pending_.Flush();
  if (!ec) ec = pending_.Commit();
  // Nothing more goes to this file.
  error_ = ec ? ec : std::make_error_code(std::errc::bad_file_descriptor);
  buffer_ = std::string();
  return ec;
}

void RemoveStaleTemporaryFilesOf(const std::string& path) {
  const std::string target = platform::ReplacementTarget(path);
  RemoveStaleTemporaryFiles(Dir(target), Base(target));
}

void RemoveStaleTemporaryFiles(const std::string& folder, std::string_view name) {
  platform::RemoveUnlockedFiles(folder, temporaryPrefix(name));
}

std::error_code ReplaceFileKeepingMode(const std::string& path, std::string_view data) {
  const std::string target = platform::ReplacementTarget(path);
  bool tempCreated = false;
  const std::error_code ec = replaceAtomically(target, data, true, tempCreated);
  const bool folderLocked =
      ec == std::errc::permission_denied || ec == std::errc::operation_not_permitted;
  if (!tempCreated && folderLocked) return platform::RewriteExisting(target, data);
  return ec;
}

std::error_code ReadWholeFile(const std::string& path, std::string& out) {
  return platform::ReadWholeFile(path, out);
}

std::error_code ReadRegularFile(const std::string& path, size_t maxBytes, std::string& out) {
  // Not blocking: a named pipe in place of the file must not stall the run.
  bool tooLong = false;
  std::error_code ec = platform::ReadBounded(path, maxBytes, true, out, tooLong);
  if (!ec && tooLong) ec = std::make_error_code(std::errc::file_too_large);
  if (ec) out.clear();
  return ec;
}

std::error_code MakeDirectories(const std::string& path) { return makeDirectories(path, false); }

std::error_code MakePrivateDirectories(const std::string& path) {
  return makeDirectories(path, true);
}

std::error_code Examine(const std::string& path, bool& isDirectory) {
  platform::FileInfo info;
  if (std::error_code ec = platform::GetFileInfo(path, info)) return ec;
  isDirectory = info.kind == platform::FileKind::Directory;
  return {};
}

}  // namespace zorv::file
