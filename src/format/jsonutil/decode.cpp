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

// Builds the value bottom-up: one open container per level, and for an
// object the key that waits for its value.
class Builder {
 public:
  ~Builder() {
    for (auto& level : stack_) {
      jv_free(level.container);
      jv_free(level.key);
    }
    jv_free(result_);
  }

  void Open(bool object) { stack_.push_back({object ? jv_object() : jv_array(), jv_invalid()}); }
  void Key(jv key) { stack_.back().key = key; }
  // Adds a finished value to the open container, or keeps it as the result.
  void Add(jv v) {
    if (stack_.empty()) {
      result_ = v;
      return;
    }
    Level& level = stack_.back();
    if (jv_get_kind(level.container) == JV_KIND_ARRAY) {
      level.container = jv_array_append(level.container, v);
    } else {
      level.container = jv_object_set(level.container, level.key, v);
      level.key = jv_invalid();
    }
  }
  void Close() {
    const jv done = stack_.back().container;
    stack_.pop_back();
    Add(done);
  }
  jv TakeResult() { return std::exchange(result_, jv_invalid()); }

 private:
  struct Level {
    jv container;
    jv key;
  };
  std::vector<Level> stack_;
  jv result_ = jv_invalid();
};

}  // namespace

std::string_view StringBytes(jv s) {
  return std::string_view(jv_string_value(s),
                          static_cast<size_t>(jv_string_length_bytes(jv_copy(s))));
}

usererr::Result<Value> ParseJSON(std::string_view bytes) {
  Scanner scanner(bytes, kMaxDecodeDepth);
  Builder builder;
  std::string scratch;
  Token token;
  while (scanner.Next(token)) {
    switch (token.kind) {
      case TokenKind::BeginObject:
        builder.Open(true);
        break;
      case TokenKind::BeginArray:
        builder.Open(false);
        break;
      case TokenKind::EndObject:
      case TokenKind::EndArray:
        builder.Close();
        break;
      case TokenKind::String:
        if (token.key) {
          builder.Key(stringValue(token.text, scratch));
        } else {
          builder.Add(stringValue(token.text, scratch));
        }
        break;
      case TokenKind::Number:
        builder.Add(jv_number(numberValue(token.text)));
        break;
      case TokenKind::True:
        builder.Add(jv_true());
        break;
      case TokenKind::False:
        builder.Add(jv_false());
        break;
      case TokenKind::Null:
        builder.Add(jv_null());
        break;
    }
  }
  if (scanner.Failed()) return usererr::Error::Technical(scanner.Error());
  return Value::Adopt(builder.TakeResult());
}

usererr::Result<Value> DecodeJSON(std::string_view bytes) {
  auto value = ParseJSON(bytes);
  if (!value.ok()) logger::Logf(localize::JsonutilErrorInvalidJson, value.error().Message());
  return value;
}

}  // namespace zorv::format::jsonutil
