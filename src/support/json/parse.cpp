#include <string>
#include <vector>

#include "support/json/json.h"
#include "support/json/scanner.h"
#include "support/text/utf8.h"

namespace zorv::json {
namespace {

constexpr size_t kMaxDepth = 512;

// A container being filled, and the key under which its next member goes.
struct Open {
  Value value;
  std::string member;
};

// Bytes that are not well-formed UTF-8 are read as U+FFFD, one for each byte
// that does not decode, as Write writes them: a value written and read back
// is the value that was read.
std::string wellFormed(std::string s) {
  if (text::IsValidUtf8(s)) return s;
  std::string out;
  out.reserve(s.size() + 8);
  for (size_t i = 0; i < s.size();) {
    char32_t cp = 0;
    const size_t n = text::DecodeUtf8(s, i, cp);
    if (n == 0) {
      text::AppendUtf8(out, 0xfffd);
      ++i;
    } else {
      out.append(s, i, n);
      i += n;
    }
  }
  return out;
}

std::string stringOf(const Token& token) {
  if (HasNoEscapes(token.text)) {
    return wellFormed(std::string(token.text.substr(1, token.text.size() - 2)));
  }
  std::string out;
  AppendUnescaped(token.text, out);
  return wellFormed(std::move(out));
}

}  // namespace

// Builds the value from the scanner's tokens with an explicit stack of open
// containers, so deep documents never recurse.
usererr::Result<Value> Parse(std::string_view text) {
  Scanner scanner(text, kMaxDepth);
  std::vector<Open> open;
  Value root;
  const auto add = [&](Value v) {
    if (open.empty()) {
      root = std::move(v);
    } else if (Value& parent = open.back().value; parent.IsArray()) {
      parent.Items().push_back(std::move(v));
    } else {
      parent.Members()[open.back().member] = std::move(v);
    }
  };
  Token token;
  while (scanner.Next(token)) {
    switch (token.kind) {
      case TokenKind::BeginObject:
        open.push_back({Value::MakeObject(), {}});
        break;
      case TokenKind::BeginArray:
        open.push_back({Value::MakeArray(), {}});
        break;
      case TokenKind::EndObject:
      case TokenKind::EndArray: {
        Value done = std::move(open.back().value);
        open.pop_back();
        add(std::move(done));
        break;
      }
      case TokenKind::String:
        if (token.key) {
          open.back().member = stringOf(token);
        } else {
          add(Value(stringOf(token)));
        }
        break;
      case TokenKind::Number:
        add(Value::NumberText(std::string(token.text)));
        break;
      case TokenKind::True:
        add(Value(true));
        break;
      case TokenKind::False:
        add(Value(false));
        break;
      case TokenKind::Null:
        add(Value());
        break;
    }
  }
  if (scanner.Failed()) return usererr::Error::Technical("invalid JSON: " + scanner.Error());
  return root;
}

bool Valid(std::string_view text) { return Parse(text).ok(); }

}  // namespace zorv::json
