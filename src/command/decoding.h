#pragma once

#include <simdjson.h>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "support/usererr/usererr.h"

// Returns the simdjson error of expr from the calling function when there is
// one; the decoders of the catalogue chain their steps with it.
#define ZORV_TRY(expr)                                 \
  do {                                                 \
    if (::simdjson::error_code e_ = (expr)) return e_; \
  } while (0)

// Helpers shared by the catalogue decoders.
namespace zorv::command {

// Compares a document key with a field name that consists of ASCII letters
// only, ignoring letter case.
inline bool KeyIs(std::string_view key, std::string_view name) {
  if (key.size() != name.size()) return false;
  for (size_t i = 0; i < key.size(); ++i) {
    if ((key[i] | 0x20) != (name[i] | 0x20)) return false;
  }
  return true;
}

// Narrows a JSON integer to an int: NUMBER_OUT_OF_RANGE outside its range.
inline ::simdjson::error_code NarrowToInt(int64_t n, int& out) {
  if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) {
    return ::simdjson::NUMBER_OUT_OF_RANGE;
  }
  out = static_cast<int>(n);
  return ::simdjson::SUCCESS;
}

// A JSON pointer token (RFC 6901) for a member name.
std::string PointerToken(std::string_view name);

// "Could not unmarshal metadata json" with the place and the reason as
// cause; `path` lists the pointer tokens innermost first.
usererr::Error DecodingError(const std::vector<std::string>& path, std::string_view reason);

}  // namespace zorv::command
