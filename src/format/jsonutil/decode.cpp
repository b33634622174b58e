#include "format/jsonutil/decode.h"

#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "platform/calendar.h"
#include "support/json/scanner.h"
#include "support/logger/logger.h"

namespace zorv::format::jsonutil {
namespace {

using zorv::json::Scanner;
using zorv::json::Token;
using zorv::json::TokenKind;

// A number token as a double, rounded correctly; beyond the range of a
// double it becomes an infinity or zero of its sign, as strtod gives.
double numberValue(std::string_view text) {
  double v = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec == std::errc()) return v;
  return platform::ParseDoubleC(std::string(text));
}

jv stringValue(std::string_view quoted, std::string& scratch) {
  if (zorv::json::HasNoEscapes(quoted)) {
    return jv_string_sized(quoted.data() + 1, static_cast<int>(quoted.size() - 2));
  }
  scratch.clear();
  zorv::json::AppendUnescaped(quoted, scratch);
  return jv_string_sized(scratch.data(), static_cast<int>(scratch.size()));
}

}  // namespace

std::string_view StringBytes(jv s) {
  return std::string_view(jv_string_value(s),
                          static_cast<size_t>(jv_string_length_bytes(jv_copy(s))));
}

ValueBuilder::~ValueBuilder() {
  for (auto& level : stack_) {
    jv_free(level.container);
    jv_free(level.key);
  }
  jv_free(result_);
}

bool ValueBuilder::Add(const zorv::json::Token& token) {
  switch (token.kind) {
    case TokenKind::BeginObject:
      stack_.push_back({jv_object(), jv_invalid()});
      return false;
    case TokenKind::BeginArray:
      stack_.push_back({jv_array(), jv_invalid()});
      return false;
    case TokenKind::EndObject:
    case TokenKind::EndArray: {
      const jv done = stack_.back().container;
      stack_.pop_back();
      return add(done);
    }
    case TokenKind::String:
      if (token.key) {
        stack_.back().key = stringValue(token.text, scratch_);
        return false;
      }
      return add(stringValue(token.text, scratch_));
    case TokenKind::Number:
      return add(jv_number(numberValue(token.text)));
    case TokenKind::True:
      return add(jv_true());
    case TokenKind::False:
      return add(jv_false());
    case TokenKind::Null:
      return add(jv_null());
  }
  return false;
}

bool ValueBuilder::add(jv v) {
  if (stack_.empty()) {
    jv_free(result_);
    result_ = v;
    return true;
  }
  Level& level = stack_.back();
  if (jv_get_kind(level.container) == JV_KIND_ARRAY) {
    level.container = jv_array_append(level.container, v);
  } else {
    level.container = jv_object_set(level.container, level.key, v);
    level.key = jv_invalid();
  }
  return false;
}

Value ValueBuilder::Take() { return Value::Adopt(std::exchange(result_, jv_null())); }

usererr::Result<Value> ParseJSON(std::string_view bytes) {
  Scanner scanner(bytes, kMaxDecodeDepth);
  ValueBuilder builder;
  Token token;
  while (scanner.Next(token)) builder.Add(token);
  if (scanner.Failed()) return usererr::Error::Technical(scanner.Error());
  return builder.Take();
}

usererr::Result<Value> DecodeJSON(std::string_view bytes) {
  auto value = ParseJSON(bytes);
  if (!value.ok()) logger::Logf(localize::JsonutilErrorInvalidJson, value.error().Message());
  return value;
}

}  // namespace zorv::format::jsonutil
