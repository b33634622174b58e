#include "support/json/scanner.h"

#include <cstdio>
#include <cstring>

#include "support/text/utf8.h"

namespace zorv::json {
namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

unsigned hex4(std::string_view s, size_t at) {
  unsigned v = 0;
  for (size_t i = 0; i < 4; ++i) v = (v << 4) | static_cast<unsigned>(hexValue(s[at + i]));
  return v;
}

}  // namespace

Scanner::Scanner(std::string_view text, size_t maxDepth) : s_(text), maxDepth_(maxDepth) {}

bool Scanner::fail(std::string_view reason) {
  if (error_.empty()) {
    error_ = std::string(reason) + " at offset " + std::to_string(pos_);
  }
  return false;
}

bool Scanner::failAtCurrent() {
  if (pos_ >= s_.size()) {
    if (error_.empty()) error_ = "unexpected end of JSON input";
    return false;
  }
  const unsigned char c = static_cast<unsigned char>(s_[pos_]);
  char buf[32];
  if (c >= 0x20 && c < 0x7f) {
    std::snprintf(buf, sizeof buf, "invalid character '%c'", c);
  } else {
    std::snprintf(buf, sizeof buf, "invalid byte 0x%02x", c);
  }
  return fail(buf);
}

void Scanner::skipSpace() {
  while (pos_ < s_.size() && isSpace(s_[pos_])) ++pos_;
}

bool Scanner::Next(Token& token) {
  if (Failed()) return false;
  skipSpace();
  token.key = false;
  switch (expect_) {
    case Expect::Done:
      if (pos_ < s_.size()) return failAtCurrent();
      return false;
    case Expect::ValueOrEnd:
      if (pos_ < s_.size() && s_[pos_] == ']') return close(token);
      return scanValue(token);
    case Expect::Value:
      return scanValue(token);
    case Expect::KeyOrEnd:
      if (pos_ < s_.size() && s_[pos_] == '}') return close(token);
      [[fallthrough]];
    case Expect::Key:
      if (pos_ >= s_.size() || s_[pos_] != '"') return failAtCurrent();
      if (!scanString(token)) return false;
      token.key = true;
      expect_ = Expect::Colon;
      return true;
    case Expect::Colon:
    case Expect::CommaOrEnd:
      break;
  }
  // Separators between tokens.
  if (expect_ == Expect::Colon) {
    if (pos_ >= s_.size() || s_[pos_] != ':') return failAtCurrent();
    ++pos_;
    skipSpace();
    return scanValue(token);
  }
  if (pos_ >= s_.size()) return failAtCurrent();
  const char container = stack_.back();
  const char c = s_[pos_];
  if ((container == '[' && c == ']') || (container == '{' && c == '}')) return close(token);
  if (c != ',') return failAtCurrent();
  ++pos_;
  skipSpace();
  if (container == '[') return scanValue(token);
  if (pos_ >= s_.size() || s_[pos_] != '"') return failAtCurrent();
  if (!scanString(token)) return false;
  token.key = true;
  expect_ = Expect::Colon;
  return true;
}

void Scanner::afterValue() {
  if (stack_.empty()) {
    expect_ = Expect::Done;
    endOfDocument_ = pos_;
  } else {
    expect_ = Expect::CommaOrEnd;
  }
}

bool Scanner::open(Token& token, TokenKind kind, char container) {
  if (maxDepth_ != 0 && stack_.size() >= maxDepth_) return fail("nesting too deep");
  token.kind = kind;
  token.text = s_.substr(pos_, 1);
  ++pos_;
  stack_.push_back(container);
  expect_ = container == '[' ? Expect::ValueOrEnd : Expect::KeyOrEnd;
  return true;
}

bool Scanner::close(Token& token) {
  token.kind = stack_.back() == '[' ? TokenKind::EndArray : TokenKind::EndObject;
  token.text = s_.substr(pos_, 1);
  ++pos_;
  stack_.pop_back();
  afterValue();
  return true;
}

bool Scanner::scanValue(Token& token) {
  if (pos_ >= s_.size()) return failAtCurrent();
  bool ok = false;
  switch (s_[pos_]) {
    case '{':
      return open(token, TokenKind::BeginObject, '{');
    case '[':
      return open(token, TokenKind::BeginArray, '[');
    case '"':
      ok = scanString(token);
      break;
    case 't':
      ok = scanLiteral(token, "true", TokenKind::True);
      break;
    case 'f':
      ok = scanLiteral(token, "false", TokenKind::False);
      break;
    case 'n':
      ok = scanLiteral(token, "null", TokenKind::Null);
      break;
    default:
      ok = scanNumber(token);
      break;
  }
  if (ok) afterValue();
  return ok;
}

bool Scanner::scanLiteral(Token& token, std::string_view word, TokenKind kind) {
  for (size_t i = 0; i < word.size(); ++i) {
    if (pos_ + i >= s_.size() || s_[pos_ + i] != word[i]) {
      pos_ += i;
      return failAtCurrent();
    }
  }
  token.kind = kind;
  token.text = s_.substr(pos_, word.size());
  pos_ += word.size();
  return true;
}

bool Scanner::scanNumber(Token& token) {
  const size_t start = pos_;
  if (pos_ < s_.size() && s_[pos_] == '-') ++pos_;
  if (pos_ < s_.size() && s_[pos_] == '0') {
    ++pos_;
  } else if (pos_ < s_.size() && isDigit(s_[pos_])) {
    while (pos_ < s_.size() && isDigit(s_[pos_])) ++pos_;
  } else {
    return failAtCurrent();
  }
  if (pos_ < s_.size() && s_[pos_] == '.') {
    ++pos_;
    if (pos_ >= s_.size() || !isDigit(s_[pos_])) return failAtCurrent();
    while (pos_ < s_.size() && isDigit(s_[pos_])) ++pos_;
  }
  if (pos_ < s_.size() && (s_[pos_] == 'e' || s_[pos_] == 'E')) {
    ++pos_;
    if (pos_ < s_.size() && (s_[pos_] == '+' || s_[pos_] == '-')) ++pos_;
    if (pos_ >= s_.size() || !isDigit(s_[pos_])) return failAtCurrent();
    while (pos_ < s_.size() && isDigit(s_[pos_])) ++pos_;
  }
  token.kind = TokenKind::Number;
  token.text = s_.substr(start, pos_ - start);
  return true;
}

bool Scanner::scanString(Token& token) {
  const size_t start = pos_;
  ++pos_;  // opening quote
  while (true) {
    // Plain bytes up to the next quote, backslash or control character.
    while (pos_ < s_.size()) {
      const unsigned char c = static_cast<unsigned char>(s_[pos_]);
      if (c == '"' || c == '\\' || c < 0x20) break;
      ++pos_;
    }
    if (pos_ >= s_.size()) return failAtCurrent();
    const char c = s_[pos_];
    if (c == '"') {
      ++pos_;
      token.kind = TokenKind::String;
      token.text = s_.substr(start, pos_ - start);
      return true;
    }
    if (c != '\\') return failAtCurrent();  // a control character
    ++pos_;
    if (pos_ >= s_.size()) return failAtCurrent();
    switch (s_[pos_]) {
      case '"':
      case '\\':
      case '/':
      case 'b':
      case 'f':
      case 'n':
      case 'r':
      case 't':
        ++pos_;
        break;
      case 'u':
        ++pos_;
        for (int i = 0; i < 4; ++i) {
          if (pos_ >= s_.size() || hexValue(s_[pos_]) < 0) return failAtCurrent();
          ++pos_;
        }
        break;
      default:
        return failAtCurrent();
    }
  }
}

bool HasNoEscapes(std::string_view quoted) {
  return std::memchr(quoted.data(), '\\', quoted.size()) == nullptr;
}

void AppendUnescaped(std::string_view quoted, std::string& out) {
  const std::string_view s = quoted.substr(1, quoted.size() - 2);
  size_t i = 0;
  while (i < s.size()) {
    const size_t next = s.find('\\', i);
    if (next == std::string_view::npos) {
      out.append(s.substr(i));
      return;
    }
    out.append(s.substr(i, next - i));
    i = next + 1;
    const char e = s[i++];
    switch (e) {
      case 'b':
        out.push_back('\b');
        break;
      case 'f':
        out.push_back('\f');
        break;
      case 'n':
        out.push_back('\n');
        break;
      case 'r':
        out.push_back('\r');
        break;
      case 't':
        out.push_back('\t');
        break;
      case 'u': {
        unsigned cp = hex4(s, i);
        i += 4;
        if (cp >= 0xd800 && cp <= 0xdbff) {
          if (i + 6 <= s.size() && s[i] == '\\' && s[i + 1] == 'u') {
            const unsigned lo = hex4(s, i + 2);
            if (lo >= 0xdc00 && lo <= 0xdfff) {
              cp = 0x10000 + ((cp - 0xd800) << 10) + (lo - 0xdc00);
              i += 6;
            } else {
              cp = 0xfffd;
            }
          } else {
            cp = 0xfffd;
          }
        } else if (cp >= 0xdc00 && cp <= 0xdfff) {
          cp = 0xfffd;
        }
        text::AppendUtf8(out, cp);
        break;
      }
      default:  // '"', '\\', '/'
        out.push_back(e);
        break;
    }
  }
}

}  // namespace zorv::json
