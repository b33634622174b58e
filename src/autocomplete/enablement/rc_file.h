#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "support/usererr/usererr.h"

// Editing a user's shell start-up file. The file is the user's own: an edit
// touches only the lines it adds or removes and keeps every other byte (line
// ends, a missing final line feed, bytes that are not text); it is written
// to a temporary file beside the real file (a symbolic link is followed) and
// renamed over it, keeping mode and owner, so that a failed write leaves the
// old file whole. Errors are file errors naming the "shell configuration
// file".
namespace zorv::enablement {

inline constexpr std::string_view kDescriptionRcFile = "shell configuration file";

// Start-up files larger than this are refused rather than read.
inline constexpr size_t kMaxRcFileBytes = size_t{16} * 1024 * 1024;

// Edits of the file content, byte for byte.
namespace rctext {

// The 0-based index of the first line at or after start that contains text;
// -1 when there is none. Lines end at line feeds; a last line without one
// counts.
int FindLine(std::string_view content, int start, std::string_view text);

// The lines of content without their line ends ("\n" or "\r\n"), indexed
// as FindLine and RemoveLines count them.
std::vector<std::string_view> Lines(std::string_view content);

// Adds block (lines joined by line feeds, without a final one) as the last
// lines, each ending with a line feed, so that a line appended later to the
// file starts a line of its own. A last line without a line feed gets one
// where the block begins; every byte of the content stays.
std::string AppendLines(std::string_view content, std::string_view block);

// Removes the lines for which remove(index, line) holds, each with its line
// end; the line passed leaves out its line end ("\n" or "\r\n"). Whether the
// content ends with a line feed stays as it was.
std::string RemoveLines(std::string_view content,
                        const std::function<bool(int, std::string_view)>& remove);

}  // namespace rctext

// Whether a regular file (following links) is at path.
bool IsRegularFile(const std::string& path);

// The content of the regular file at path.
usererr::Result<std::string> ReadRcFile(const std::string& path);

// Replaces the content of the existing file at path. A file without any
// write permission bit, or one the process may not write, is refused with
// "Missing permissions", as is a folder in which no temporary file can be
// made. Temporary files of earlier writes to the file whose writer is gone
// (a killed run) are removed first. Callers hold LockInstallations.
usererr::MaybeError WriteRcFile(const std::string& path, std::string_view content);

}  // namespace zorv::enablement
