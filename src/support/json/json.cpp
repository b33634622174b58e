#include "support/json/json.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "support/text/utf8.h"

namespace zorv::json {

Value::Value(int64_t v) : kind_(Kind::Number), text_(std::to_string(v)) {}
Value::Value(uint64_t v) : kind_(Kind::Number), text_(std::to_string(v)) {}
Value::Value(double v) : kind_(Kind::Number), text_(NumberToText(v)) {}
Value::Value(Array a) : kind_(Kind::Array), array_(std::move(a)) {}
Value::Value(Object o) : kind_(Kind::Object), object_(std::move(o)) {}

Value Value::NumberText(std::string text) {
  Value v;
  v.kind_ = Kind::Number;
  v.text_ = std::move(text);
  return v;
}

double Value::AsNumber() const {
  if (kind_ != Kind::Number) return 0;
  return std::strtod(text_.c_str(), nullptr);
}

Value& Value::operator[](const std::string& key) {
  if (kind_ == Kind::Null) kind_ = Kind::Object;
  return object_[key];
}

const Value* Value::Find(std::string_view key) const {
  if (kind_ != Kind::Object) return nullptr;
  auto it = object_.find(std::string(key));
  return it == object_.end() ? nullptr : &it->second;
}

namespace {
bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}
}  // namespace

const Value* Value::FindIgnoreCase(std::string_view key) const {
  if (kind_ != Kind::Object) return nullptr;
  for (const auto& [k, v] : object_) {
    if (equalsIgnoreCase(k, key)) return &v;
  }
  return nullptr;
}

void Value::PushBack(Value v) {
  if (kind_ == Kind::Null) kind_ = Kind::Array;
  array_.push_back(std::move(v));
}

bool Value::operator==(const Value& o) const {
  if (kind_ != o.kind_) return false;
  switch (kind_) {
    case Kind::Null:
      return true;
    case Kind::Bool:
      return bool_ == o.bool_;
    case Kind::Number:
      return text_ == o.text_ || AsNumber() == o.AsNumber();
    case Kind::String:
      return text_ == o.text_;
    case Kind::Array:
      return array_ == o.array_;
    case Kind::Object:
      return object_ == o.object_;
  }
  return false;
}

// ---- writing ----

std::string NumberToText(double v) {
  if (!std::isfinite(v)) return "null";
  if (v == 0) return "0";
  char buf[64];
  const double a = std::fabs(v);
  std::to_chars_result r;
  if (a < 1e-6 || a >= 1e21) {
    r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    std::string s(buf, r.ptr);
    // "1e-07" -> "1e-7" as JSON writers customarily do.
    const size_t e = s.find('e');
    if (e != std::string::npos && e + 2 < s.size() && s[e + 2] == '0' && s.size() - e == 4) {
      s.erase(e + 2, 1);
    }
    return s;
  }
  r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  return std::string(buf, r.ptr);
}

namespace {

constexpr char kHex[] = "0123456789abcdef";

void appendU(std::string& out, unsigned cp) {
  out += "\\u";
  out.push_back(kHex[(cp >> 12) & 0xf]);
  out.push_back(kHex[(cp >> 8) & 0xf]);
  out.push_back(kHex[(cp >> 4) & 0xf]);
  out.push_back(kHex[cp & 0xf]);
}

void writeValue(std::string& out, const Value& v, const WriteOptions& o, int depth);

void newline(std::string& out, const WriteOptions& o, int depth) {
  out.push_back('\n');
  out.append(static_cast<size_t>(o.indent) * static_cast<size_t>(depth), ' ');
}

void writeValue(std::string& out, const Value& v, const WriteOptions& o, int depth) {
  switch (v.kind()) {
    case Value::Kind::Null:
      out += "null";
      return;
    case Value::Kind::Bool:
      out += v.AsBool() ? "true" : "false";
      return;
    case Value::Kind::Number:
      out += v.NumberText();
      return;
    case Value::Kind::String:
      AppendQuoted(out, v.AsString(), o.htmlEscape);
      return;
    case Value::Kind::Array: {
      if (v.Items().empty()) {
        out += "[]";
        return;
      }
      out.push_back('[');
      bool first = true;
      for (const auto& item : v.Items()) {
        if (!first) out.push_back(',');
        first = false;
        if (o.indent > 0) newline(out, o, depth + 1);
        writeValue(out, item, o, depth + 1);
      }
      if (o.indent > 0) newline(out, o, depth);
      out.push_back(']');
      return;
    }
    case Value::Kind::Object: {
      if (v.Members().empty()) {
        out += "{}";
        return;
      }
      out.push_back('{');
      bool first = true;
      for (const auto& [k, item] : v.Members()) {
        if (!first) out.push_back(',');
        first = false;
        if (o.indent > 0) newline(out, o, depth + 1);
        AppendQuoted(out, k, o.htmlEscape);
        out += o.indent > 0 ? ": " : ":";
        writeValue(out, item, o, depth + 1);
      }
      if (o.indent > 0) newline(out, o, depth);
      out.push_back('}');
      return;
    }
  }
}

}  // namespace

namespace {

// Whether any of the eight bytes of `word` needs more than copying: a control
// character, a byte of a multi-byte sequence, a quote or a backslash, and
// with `htmlEscape` one of < > &. (Each test is exact for the word as a
// whole: a byte that matches makes the result non-zero, none that does not.)
bool wordNeedsEscaping(uint64_t word, bool htmlEscape) {
  constexpr uint64_t kOnes = 0x0101010101010101ULL;
  constexpr uint64_t kHigh = 0x8080808080808080ULL;
  const auto hasByte = [word](unsigned char c) {
    const uint64_t x = word ^ (kOnes * c);
    return (x - kOnes) & ~x & kHigh;
  };
  uint64_t found =
      (word & kHigh) | ((word - kOnes * 0x20) & ~word & kHigh) | hasByte('"') | hasByte('\\');
  if (htmlEscape) found |= hasByte('<') | hasByte('>') | hasByte('&');
  return found != 0;
}

}  // namespace

void AppendQuoted(std::string& out, std::string_view s, bool htmlEscape) {
  out.push_back('"');
  for (size_t i = 0; i < s.size();) {
    // A run of bytes that stand for themselves is copied in one go; it is
    // found eight bytes at a time while it lasts.
    size_t plain = i;
    for (uint64_t word = 0; plain + sizeof word <= s.size(); plain += sizeof word) {
      std::memcpy(&word, s.data() + plain, sizeof word);
      if (wordNeedsEscaping(word, htmlEscape)) break;
    }
    while (plain < s.size()) {
      const auto c = static_cast<unsigned char>(s[plain]);
      if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\' ||
          (htmlEscape && (c == '<' || c == '>' || c == '&'))) {
        break;
      }
      ++plain;
    }
    if (plain > i) {
      out.append(s.data() + i, plain - i);
      i = plain;
      if (i == s.size()) break;
    }
    char32_t cp = 0;
    const size_t n = text::DecodeUtf8(s, i, cp);
    if (n == 0) {
      out += "\\ufffd";
      ++i;
      continue;
    }
    if (n > 1) {
      if (htmlEscape && (cp == 0x2028 || cp == 0x2029)) {
        appendU(out, cp);
      } else {
        out.append(s.substr(i, n));
      }
      i += n;
      continue;
    }
    const char c = s[i++];
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20 ||
            (htmlEscape && (c == '<' || c == '>' || c == '&'))) {
          appendU(out, static_cast<unsigned char>(c));
        } else {
          out.push_back(c);
        }
    }
  }
  out.push_back('"');
}

std::string Quote(std::string_view s, bool htmlEscape) {
  std::string out;
  out.reserve(s.size() + 2);
  AppendQuoted(out, s, htmlEscape);
  return out;
}

std::string Write(const Value& v, const WriteOptions& options) {
  std::string out;
  writeValue(out, v, options, 0);
  return out;
}

// ---- streaming writer ----

void Writer::newline(size_t depth) {
  if (options_.indent <= 0) return;
  out_.push_back('\n');
  out_.append(static_cast<size_t>(options_.indent) * depth, ' ');
}

void Writer::beforeValue() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (!stack_.empty()) {
    if (stack_.back().count++ > 0) out_.push_back(',');
    newline(stack_.size());
  }
}

Writer& Writer::BeginObject() {
  beforeValue();
  out_.push_back('{');
  stack_.push_back({true, 0});
  return *this;
}

Writer& Writer::EndObject() {
  const bool empty = stack_.back().count == 0;
  stack_.pop_back();
  if (!empty) newline(stack_.size());
  out_.push_back('}');
  return *this;
}

Writer& Writer::BeginArray() {
  beforeValue();
  out_.push_back('[');
  stack_.push_back({false, 0});
  return *this;
}

Writer& Writer::EndArray() {
  const bool empty = stack_.back().count == 0;
  stack_.pop_back();
  if (!empty) newline(stack_.size());
  out_.push_back(']');
  return *this;
}

Writer& Writer::Key(std::string_view key) {
  beforeValue();
  AppendQuoted(out_, key, options_.htmlEscape);
  if (options_.indent > 0) {
    out_.append(": ", 2);
  } else {
    out_.push_back(':');
  }
  afterKey_ = true;
  return *this;
}

Writer& Writer::PlainKey(std::string_view key) {
  beforeValue();
  out_.push_back('"');
  out_.append(key);
  if (options_.indent > 0) {
    out_.append("\": ", 3);
  } else {
    out_.append("\":", 2);
  }
  afterKey_ = true;
  return *this;
}

Writer& Writer::String(std::string_view s) {
  beforeValue();
  AppendQuoted(out_, s, options_.htmlEscape);
  return *this;
}

Writer& Writer::Number(double v) {
  beforeValue();
  out_ += NumberToText(v);
  return *this;
}

Writer& Writer::Number(int64_t v) {
  beforeValue();
  char digits[24];
  const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, v);
  out_.append(digits, static_cast<size_t>(end.ptr - digits));
  return *this;
}

Writer& Writer::Bool(bool b) {
  beforeValue();
  if (b) {
    out_.append("true", 4);
  } else {
    out_.append("false", 5);
  }
  return *this;
}

Writer& Writer::Null() {
  beforeValue();
  out_.append("null", 4);
  return *this;
}

Writer& Writer::Written(std::string_view text) {
  beforeValue();
  out_.append(text);
  return *this;
}

Writer& Writer::Raw(const Value& v) {
  beforeValue();
  WriteOptions o = options_;
  std::string text;
  writeValue(text, v, o, static_cast<int>(stack_.size()));
  out_ += text;
  return *this;
}

}  // namespace zorv::json
