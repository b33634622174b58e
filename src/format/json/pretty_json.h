#pragma once

#include <string>
#include <string_view>

#include "support/usererr/usererr.h"

namespace zorv::format::json {

// The deepest nesting that AsPrettyJSON lays out.
inline constexpr size_t kMaxPrettyDepth = 512;

// Re-lays out a JSON text with two blanks per nesting level, token by token:
// members stay in the order received, numbers and strings stay exactly as
// written, empty objects and arrays stay "{}" and "[]". White space before
// the document is dropped, white space after it is copied unchanged, no line
// break is added at the end. Invalid JSON (or nesting deeper than
// kMaxPrettyDepth) fails (and is traced) with the
// scanner's reason as the cause.
usererr::Result<std::string> AsPrettyJSON(std::string_view bytes);

}  // namespace zorv::format::json
