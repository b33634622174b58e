#pragma once

#include <cstdint>
#include <string>
#include <system_error>

#include "command/padded_text.h"

namespace zorv::command::cache {

// The content of the file at path as a text the parser reads in place. The
// file is mapped into memory rather than copied: the commands cache is read
// on every run and every completion request, and mapping costs a fraction of
// reading into fresh memory. Files are always replaced by renaming a new
// file over them, never rewritten in place, so a mapping keeps seeing the
// content it was made for.
std::error_code MapFile(const std::string& path, PaddedText& out);

// What tells one version of a file from another: a file replaced by renaming
// a new one over it has another inode, and in any case another size or
// modification time.
struct FileStamp {
  std::uint64_t size = 0;
  std::int64_t modifiedNs = 0;  // nanoseconds since the epoch
  std::uint64_t inode = 0;
  bool operator==(const FileStamp&) const = default;
};

// The same, with the stamp of the mapped file. With `preload` false the
// pages are read only when they are touched, for readers that use a small
// part of the file.
std::error_code MapFile(const std::string& path, PaddedText& out, FileStamp& stamp, bool preload);

}  // namespace zorv::command::cache
