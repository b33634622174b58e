#include "clientcommands/target/hierarchy_decode.h"

#include <simdjson.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <optional>
#include <string_view>

namespace zorv::clientcommands {
namespace {

using configuration::NodeHierarchy;

// Values that are skipped may nest this deep inside the answer.
constexpr int kMaxSkippedDepth = 1024;

char lowerASCII(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool keyIs(std::string_view key, std::string_view name) {
  if (key.size() != name.size()) return false;
  for (size_t i = 0; i < key.size(); ++i) {
    if (lowerASCII(key[i]) != lowerASCII(name[i])) return false;
  }
  return true;
}

// Where a value lies ("[3].Children[0].GUID"), made into text only for an
// error: a large answer has many thousands of places.
struct Place {
  const Place* parent = nullptr;
  std::string_view key;  // a member, when set
  size_t index = 0;      // else an item

  std::string text() const {
    std::string out = parent != nullptr ? parent->text() : std::string();
    if (!key.empty()) {
      if (!out.empty()) out += '.';
      out.append(key);
    } else if (parent != nullptr) {
      out += '[';
      out += std::to_string(index);
      out += ']';
    }
    return out;
  }
};

usererr::Error wrongKind(const Place& place, std::string_view expected) {
  return usererr::Error::Technical("json: cannot read " + place.text() + ": expected " +
                                   std::string(expected));
}

// The kinds of value, told by their first character.
enum class Kind { Null, Bool, Number, String, Array, Object, Broken };

// One pass over the answer's text in place: no index of the whole text and
// no copy of it; only the fields a node keeps are copied out, and every
// other value is stepped over.
class Reader {
 public:
  explicit Reader(std::string_view text)
      : begin_(text.data()),
        at_(text.data()),
        end_(text.data() + text.size()),
        items_(kMaxHierarchyDepth + 2) {}

  // Where the items of a list of nodes at that depth are collected; made
  // for every depth at once, so that a list stays where it is while the
  // lists below it are read.
  std::vector<NodeHierarchy>& itemsAt(int depth) { return items_.at(static_cast<size_t>(depth)); }

  usererr::Error broken(std::string_view what) const {
    return usererr::Error::Technical("json: " + std::string(what) + " at offset " +
                                     std::to_string(offset()));
  }

  void skipSpace() {
    while (at_ < end_ && (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t')) ++at_;
  }

  bool atEnd() {
    skipSpace();
    return at_ == end_;
  }

  // The kind of the value that starts here (after white space).
  Kind peek() {
    skipSpace();
    if (at_ == end_) return Kind::Broken;
    switch (*at_) {
      case 'n':
        return Kind::Null;
      case 't':
      case 'f':
        return Kind::Bool;
      case '"':
        return Kind::String;
      case '[':
        return Kind::Array;
      case '{':
        return Kind::Object;
      default:
        return (*at_ == '-' || (*at_ >= '0' && *at_ <= '9')) ? Kind::Number : Kind::Broken;
    }
  }

  // Takes the next character when it is c.
  bool take(char c) {
    skipSpace();
    if (at_ < end_ && *at_ == c) {
      ++at_;
      return true;
    }
    return false;
  }

  usererr::MaybeError literal(std::string_view word) {
    if (static_cast<size_t>(end_ - at_) < word.size() ||
        std::memcmp(at_, word.data(), word.size()) != 0) {
      return broken("invalid literal");
    }
    at_ += word.size();
    return std::nullopt;
  }

  usererr::MaybeError readBool(bool& out) {
    out = *at_ == 't';
    return literal(out ? "true" : "false");
  }

  // A string's text with its escapes resolved, into out (replaced).
  usererr::MaybeError readString(std::string& out) {
    std::string_view raw;
    bool escaped = false;
    if (usererr::MaybeError e = rawString(raw, escaped)) return e;
    if (!escaped) {
      out.assign(raw);
      return std::nullopt;
    }
    return unescape(raw, out);
  }

  // A member's name: as it stands in the text when it has no escapes, else
  // resolved into spare.
  usererr::MaybeError readKey(std::string_view& key, std::string& spare) {
    bool escaped = false;
    if (usererr::MaybeError e = rawString(key, escaped)) return e;
    if (!escaped) return std::nullopt;
    if (usererr::MaybeError e = unescape(key, spare)) return e;
    key = spare;
    return std::nullopt;
  }

  // Steps over one value of any kind.
  usererr::MaybeError skipValue(int depth) {
    if (depth > kMaxSkippedDepth) return broken("nested too deeply");
    switch (peek()) {
      case Kind::Null:
        return literal("null");
      case Kind::Bool: {
        bool ignored = false;
        return readBool(ignored);
      }
      case Kind::Number:
        return skipNumber();
      case Kind::String: {
        std::string_view raw;
        bool escaped = false;
        return rawString(raw, escaped);
      }
      case Kind::Array: {
        ++at_;
        if (take(']')) return std::nullopt;
        do {
          if (usererr::MaybeError e = skipValue(depth + 1)) return e;
        } while (take(','));
        return take(']') ? std::nullopt : usererr::MaybeError(broken("expected ',' or ']'"));
      }
      case Kind::Object: {
        ++at_;
        if (take('}')) return std::nullopt;
        do {
          std::string_view key;
          bool escaped = false;
          if (peek() != Kind::String) return broken("expected a member name");
          if (usererr::MaybeError e = rawString(key, escaped)) return e;
          if (!take(':')) return broken("expected ':'");
          if (usererr::MaybeError e = skipValue(depth + 1)) return e;
        } while (take(','));
        return take('}') ? std::nullopt : usererr::MaybeError(broken("expected ',' or '}'"));
      }
      case Kind::Broken:
        break;
    }
    return broken(at_ == end_ ? "unexpected end of text" : "unexpected character");
  }

  size_t offset() const { return static_cast<size_t>(at_ - begin_); }

 private:
  // The text between the quotes, at the opening quote; escaped says whether
  // it holds a backslash.
  usererr::MaybeError rawString(std::string_view& raw, bool& escaped) {
    const char* start = ++at_;
    escaped = false;
    for (const char* p = start;;) {
      p = quoteOrBackslash(p, end_);
      if (p == end_) break;
      if (*p == '"') {
        raw = std::string_view(start, static_cast<size_t>(p - start));
        at_ = p + 1;
        return std::nullopt;
      }
      // The escaped character is never the end of the string.
      escaped = true;
      if (end_ - p < 2) break;
      p += 2;
    }
    return broken("unterminated string");
  }

  // The first quote or backslash from p on, or end: sixteen bytes at a time
  // where the processor compares them at once, else eight in a word (a byte
  // equal to the one looked for becomes zero, and a zero byte is one whose
  // high bit survives subtracting one from every byte).
  static const char* quoteOrBackslash(const char* p, const char* end) {
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    for (; end - p >= 16; p += 16) {
      __m128i chunk;
      std::memcpy(&chunk, p, sizeof chunk);
      const auto found = static_cast<unsigned>(_mm_movemask_epi8(
          _mm_or_si128(_mm_cmpeq_epi8(chunk, quote), _mm_cmpeq_epi8(chunk, backslash))));
      if (found != 0) return p + std::countr_zero(found);
    }
#endif
    constexpr uint64_t kOnes = 0x0101010101010101U;
    constexpr uint64_t kHighs = 0x8080808080808080U;
    for (; end - p >= 8; p += 8) {
      uint64_t word = 0;
      std::memcpy(&word, p, sizeof word);
      const uint64_t quotes = word ^ (kOnes * '"');
      const uint64_t backslashes = word ^ (kOnes * '\\');
      if ((((quotes - kOnes) & ~quotes) | ((backslashes - kOnes) & ~backslashes)) & kHighs) break;
    }
    while (p < end && *p != '"' && *p != '\\') ++p;
    return p;
  }

  static int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // Four hex digits after "\u".
  static bool hex4(std::string_view raw, size_t at, unsigned& value) {
    if (at + 4 > raw.size()) return false;
    value = 0;
    for (size_t i = at; i < at + 4; ++i) {
      const int v = hexValue(raw[i]);
      if (v < 0) return false;
      value = (value << 4) | static_cast<unsigned>(v);
    }
    return true;
  }

  static void appendUTF8(std::string& out, unsigned c) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xc0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xe0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
      out += static_cast<char>(0x80 | (c & 0x3f));
    } else {
      out += static_cast<char>(0xf0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
      out += static_cast<char>(0x80 | (c & 0x3f));
    }
  }

  usererr::MaybeError unescape(std::string_view raw, std::string& out) {
    out.clear();
    out.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] != '\\') {
        out += raw[i];
        continue;
      }
      if (++i == raw.size()) return broken("invalid escape in a string");
      switch (raw[i]) {
        case '"':
        case '\\':
        case '/':
          out += raw[i];
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          unsigned c = 0;
          if (!hex4(raw, i + 1, c)) return broken("invalid escape in a string");
          i += 4;
          if (c >= 0xdc00 && c <= 0xdfff) return broken("invalid escape in a string");
          if (c >= 0xd800 && c <= 0xdbff) {
            // A high surrogate needs its low half right behind it.
            unsigned low = 0;
            if (i + 2 >= raw.size() || raw[i + 1] != '\\' || raw[i + 2] != 'u' ||
                !hex4(raw, i + 3, low) || low < 0xdc00 || low > 0xdfff) {
              return broken("invalid escape in a string");
            }
            i += 6;
            c = 0x10000 + ((c - 0xd800) << 10) + (low - 0xdc00);
          }
          appendUTF8(out, c);
          break;
        }
        default:
          return broken("invalid escape in a string");
      }
    }
    return std::nullopt;
  }

  static bool isDigit(const char* p, const char* end) { return p < end && *p >= '0' && *p <= '9'; }

  // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
  usererr::MaybeError skipNumber() {
    const char* p = at_;
    if (*p == '-') ++p;
    if (!isDigit(p, end_)) return broken("invalid number");
    if (*p == '0') {
      ++p;
    } else {
      while (isDigit(p, end_)) ++p;
    }
    if (p < end_ && *p == '.') {
      ++p;
      if (!isDigit(p, end_)) return broken("invalid number");
      while (isDigit(p, end_)) ++p;
    }
    if (p < end_ && (*p == 'e' || *p == 'E')) {
      ++p;
      if (p < end_ && (*p == '+' || *p == '-')) ++p;
      if (!isDigit(p, end_)) return broken("invalid number");
      while (isDigit(p, end_)) ++p;
    }
    at_ = p;
    return std::nullopt;
  }

  const char* begin_;
  const char* at_;
  const char* end_;
  std::vector<std::vector<NodeHierarchy>> items_;
};

// Nothing when the value ahead is of the kind a field expects, which the
// caller then reads. Otherwise what ends the field: a null is read (the
// field keeps what it has), broken text and a value of another kind are
// errors.
std::optional<usererr::MaybeError> unlessKind(Reader& in, const Place& place, Kind expected,
                                              const char* name) {
  const Kind ahead = in.peek();
  if (ahead == expected) return std::nullopt;
  if (ahead == Kind::Null) return in.literal("null");
  if (ahead == Kind::Broken) return in.skipValue(0);
  return usererr::MaybeError(wrongKind(place, name));
}

// A field of text; null leaves it empty.
usererr::MaybeError readText(Reader& in, const Place& place, std::string& out) {
  if (auto end = unlessKind(in, place, Kind::String, "string")) return *end;
  return in.readString(out);
}

usererr::MaybeError decodeNode(Reader& in, const Place& place, int depth, NodeHierarchy& node);

usererr::MaybeError readNodes(Reader& in, const Place& place, int depth,
                              std::vector<NodeHierarchy>& out) {
  if (in.peek() == Kind::Null) out.clear();
  if (auto end = unlessKind(in, place, Kind::Array, "array")) return *end;
  in.take('[');
  // The items are collected where the lists of this depth are, and then
  // moved into a list of just their number: a list grown item by item would
  // leave its outgrown copies and its spare room behind for every node.
  std::vector<NodeHierarchy>& items = in.itemsAt(depth + 1);
  items.clear();
  if (!in.take(']')) {
    size_t index = 0;
    do {
      const Place at{&place, {}, index++};
      if (usererr::MaybeError e = decodeNode(in, at, depth + 1, items.emplace_back())) return e;
    } while (in.take(','));
    if (!in.take(']')) return in.broken("expected ',' or ']'");
  }
  std::vector<NodeHierarchy> nodes;
  nodes.reserve(items.size());
  std::move(items.begin(), items.end(), std::back_inserter(nodes));
  items.clear();
  out = std::move(nodes);
  return std::nullopt;
}

usererr::MaybeError readFeatures(Reader& in, const Place& place,
                                 configuration::OptionalList<std::string>& out) {
  if (in.peek() == Kind::Null) out.reset();
  if (auto end = unlessKind(in, place, Kind::Array, "array")) return *end;
  in.take('[');
  std::vector<std::string> features;
  if (!in.take(']')) {
    do {
      const Kind kind = in.peek();
      if (kind == Kind::Broken) return in.skipValue(0);
      if (kind != Kind::String) return wrongKind(place, "string");
      if (usererr::MaybeError e = in.readString(features.emplace_back())) return e;
    } while (in.take(','));
    if (!in.take(']')) return in.broken("expected ',' or ']'");
  }
  out = std::move(features);
  return std::nullopt;
}

usererr::MaybeError readFlag(Reader& in, const Place& place, bool& out) {
  if (auto end = unlessKind(in, place, Kind::Bool, "boolean")) return *end;
  return in.readBool(out);
}

// One member of a node: the fields it keeps are read, any other value is
// stepped over.
usererr::MaybeError readMember(Reader& in, std::string_view key, const Place& place, int depth,
                               NodeHierarchy& node) {
  if (keyIs(key, "GUID")) return readText(in, {&place, "GUID"}, node.GUID);
  if (keyIs(key, "Subdomain")) return readText(in, {&place, "Subdomain"}, node.Subdomain);
  if (keyIs(key, "DisplayName")) return readText(in, {&place, "DisplayName"}, node.DisplayName);
  if (keyIs(key, "Children")) return readNodes(in, {&place, "Children"}, depth, node.Children);
  if (keyIs(key, "Subaccounts")) {
    return readNodes(in, {&place, "Subaccounts"}, depth, node.Subaccounts);
  }
  if (keyIs(key, "DirectoryFeatures")) {
    return readFeatures(in, {&place, "DirectoryFeatures"}, node.DirectoryFeatures);
  }
  if (keyIs(key, "ChildHierarchyMissing")) {
    return readFlag(in, {&place, "ChildHierarchyMissing"}, node.ChildHierarchyMissing);
  }
  return in.skipValue(depth);
}

usererr::MaybeError decodeNode(Reader& in, const Place& place, int depth, NodeHierarchy& node) {
  if (depth > kMaxHierarchyDepth) {
    return usererr::Error::Technical("json: the hierarchy is nested more than " +
                                     std::to_string(kMaxHierarchyDepth) + " levels deep");
  }
  if (auto end = unlessKind(in, place, Kind::Object, "object")) return *end;
  in.take('{');
  if (in.take('}')) return std::nullopt;
  std::string spare;
  do {
    std::string_view key;
    if (in.peek() != Kind::String) return in.broken("expected a member name");
    if (usererr::MaybeError e = in.readKey(key, spare)) return e;
    if (!in.take(':')) return in.broken("expected ':'");
    if (usererr::MaybeError e = readMember(in, key, place, depth, node)) return e;
  } while (in.take(','));
  if (!in.take('}')) return in.broken("expected ',' or '}'");
  return std::nullopt;
}

// The answer must be valid UTF-8 throughout, as any JSON text.
usererr::MaybeError checkText(const std::string& body) {
  if (!simdjson::validate_utf8(body.data(), body.size())) {
    return usererr::Error::Technical(std::string("json: ") +
                                     simdjson::error_message(simdjson::UTF8_ERROR));
  }
  return std::nullopt;
}

// Nothing may follow the root value.
usererr::MaybeError atEnd(Reader& in) {
  if (!in.atEnd()) return in.broken("text after the value");
  return std::nullopt;
}

}  // namespace

usererr::Result<NodeHierarchy> DecodeNodeHierarchy(const std::string& body) {
  if (usererr::MaybeError e = checkText(body)) return *e;
  Reader in(body);
  NodeHierarchy node;
  if (usererr::MaybeError e = decodeNode(in, Place{}, 0, node)) return *e;
  if (usererr::MaybeError e = atEnd(in)) return *e;
  return node;
}

usererr::Result<std::vector<NodeHierarchy>> DecodeNodeHierarchyList(const std::string& body) {
  if (usererr::MaybeError e = checkText(body)) return *e;
  Reader in(body);
  std::vector<NodeHierarchy> nodes;
  const Kind kind = in.peek();
  if (kind == Kind::Null) {
    if (usererr::MaybeError e = in.literal("null")) return *e;
  } else if (kind == Kind::Broken) {
    return *in.skipValue(0);
  } else if (kind != Kind::Array) {
    return usererr::Error::Technical("the account hierarchy list is not a JSON array");
  } else if (usererr::MaybeError e = readNodes(in, Place{}, 0, nodes)) {
    return *e;
  }
  if (usererr::MaybeError e = atEnd(in)) return *e;
  return nodes;
}

}  // namespace zorv::clientcommands
