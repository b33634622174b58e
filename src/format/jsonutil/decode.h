#pragma once

#include <cstddef>
#include <string_view>

#include "format/jsonutil/value.h"
#include "support/usererr/usererr.h"

namespace zorv::format::jsonutil {

// The deepest nesting accepted in a body.
inline constexpr size_t kMaxDecodeDepth = 512;

// Decodes one strict JSON document into a value, without tracing; the error
// is a technical error with the scanner's reason.
usererr::Result<Value> ParseJSON(std::string_view bytes);

// Decodes a body; a failure writes the trace line for invalid JSON.
usererr::Result<Value> DecodeJSON(std::string_view bytes);

}  // namespace zorv::format::jsonutil
