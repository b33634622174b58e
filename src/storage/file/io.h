#pragma once

#include <string>
#include <string_view>
#include <system_error>

// File system primitives with the error of the operating system as result.
namespace zorv::file {

// Replaces the file at path with data, or creates it, with mode 0600. The data
// is written to a temporary file in the same folder, flushed to the disk and
// then renamed over the target, so the target holds either its old or its
// new content, never a part of it, also after a crash or on a full disk. A
// symbolic link at path stays a link: the file it points to is replaced, or
// created when it does not exist yet.
// On failure no temporary file is left behind.
std::error_code WriteFileAtomically(const std::string& path, std::string_view data);

// Replaces the content of the existing file at path the same way, keeping
// its mode and owner. Where no temporary file can be made next to it (a
// folder without write permission), the file is rewritten in place.
std::error_code ReplaceFileKeepingMode(const std::string& path, std::string_view data);

// The whole content of the file at path.
std::error_code ReadWholeFile(const std::string& path, std::string& out);

// Creates the folder and every missing parent with mode 0777 before the
// process permission mask; an existing folder is success.
std::error_code MakeDirectories(const std::string& path);

// The error of examining path (following links); no error when it exists.
// `isDirectory` is set when it exists.
std::error_code Examine(const std::string& path, bool& isDirectory);

}  // namespace zorv::file
