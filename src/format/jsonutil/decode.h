#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "format/jsonutil/value.h"
#include "support/json/scanner.h"
#include "support/usererr/usererr.h"

namespace zorv::format::jsonutil {

// The deepest nesting accepted in a body.
inline constexpr size_t kMaxDecodeDepth = 512;

// Builds a value from the scanner's tokens of one JSON value, as ParseJSON
// does for a whole document; lets a reader decode parts of a document it
// walks itself (one row of a list at a time) without decoding the rest.
class ValueBuilder {
 public:
  ValueBuilder() = default;
  ~ValueBuilder();
  ValueBuilder(const ValueBuilder&) = delete;
  ValueBuilder& operator=(const ValueBuilder&) = delete;

  // Adds the next token of the value; true when it completes the value.
  bool Add(const zorv::json::Token& token);
  // The completed value (JSON null before any).
  Value Take();

 private:
  struct Level {
    jv container;
    jv key;
  };
  bool add(jv v);

  std::vector<Level> stack_;
  jv result_ = jv_null();
  std::string scratch_;
};

// Decodes one strict JSON document into a value, without tracing; the error
// is a technical error with the scanner's reason.
usererr::Result<Value> ParseJSON(std::string_view bytes);

// Decodes a body; a failure writes the trace line for invalid JSON.
usererr::Result<Value> DecodeJSON(std::string_view bytes);

}  // namespace zorv::format::jsonutil
