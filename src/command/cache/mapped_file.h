#pragma once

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

}  // namespace zorv::command::cache
