#pragma once

#include <string>
#include <string_view>

#include "support/usererr/usererr.h"

// Line-oriented editing of text files such as shell start-up files. A file
// is read as lines split at line feeds (a carriage return before the line
// feed is dropped; a last line without line feed counts; a line may be at
// most 64 KiB). A rewritten file holds every line followed by one line feed.
// Errors are file errors naming the file by `description`.
namespace zorv::file {

// The 0-based index of the first line at or after start that contains text;
// -1 when there is none or the file cannot be read.
int FindMatchingLine(int start, const std::string& path, std::string_view text,
                     std::string_view description);

// Adds content (which may hold line feeds) as one more line of the existing
// file.
usererr::MaybeError AppendToFile(const std::string& path, std::string_view content,
                                 std::string_view description);

// Removes every line in which the (POSIX extended) regular expression finds a
// match; an invalid expression matches nothing. The file is copied to
// "<path>.bck" first; the copy is removed after success and kept when the
// edit failed.
usererr::MaybeError RemoveMatchingLinesFromFile(const std::string& path,
                                                std::string_view expression,
                                                std::string_view description);

// Removes the lines with 0-based index from first to last, both included,
// with the same backup.
usererr::MaybeError RemoveLineRangeFromFile(const std::string& path, int first, int last,
                                            std::string_view description);

}  // namespace zorv::file
