#include "support/terminal/sanitize.h"

#include <cstdint>

#include "support/text/utf8.h"

namespace zorv::terminal {
namespace {

constexpr char kHex[] = "0123456789abcdef";

// The length of the UTF-8 sequence at `i` with its code point, or 0 when
// the byte there starts no well-formed sequence.
size_t decode(std::string_view s, size_t i, uint32_t& cp) {
  char32_t c = 0;
  const size_t n = text::DecodeUtf8(s, i, c);
  cp = static_cast<uint32_t>(c);
  return n;
}

bool isBidiControl(uint32_t cp) {
  return cp == 0x061c || cp == 0x200e || cp == 0x200f || (cp >= 0x202a && cp <= 0x202e) ||
         (cp >= 0x2066 && cp <= 0x2069);
}

// Whether the character at `i` (of length `n`, code point `cp`) is shown
// as an escape.
bool mustEscape(std::string_view s, size_t i, uint32_t cp) {
  if (cp == '\n' || cp == '\t') return false;
  if (cp == '\r') return i + 1 >= s.size() || s[i + 1] != '\n';
  return cp < 0x20 || (cp >= 0x7f && cp <= 0x9f) || isBidiControl(cp);
}

void appendCodePoint(std::string& out, uint32_t cp) {
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(cp >> shift) & 0xfU];
}

void appendByte(std::string& out, unsigned char byte) {
  out += "\\x";
  out += kHex[byte >> 4];
  out += kHex[byte & 0xfU];
}

// The length of the leading part of the text that needs no change.
size_t cleanPrefix(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    // Printable ASCII is by far the most common case.
    if (c >= 0x20 && c < 0x7f) {
      ++i;
      continue;
    }
    uint32_t cp = 0;
    const size_t n = decode(s, i, cp);
    if (n == 0) {
      if (c <= 0x9f) return i;
      ++i;
      continue;
    }
    if (mustEscape(s, i, cp)) return i;
    i += n;
  }
  return i;
}

}  // namespace

bool NeedsSanitizing(std::string_view text) { return cleanPrefix(text) != text.size(); }

std::string SanitizeText(std::string_view text) {
  size_t i = cleanPrefix(text);
  if (i == text.size()) return std::string(text);
  std::string out;
  out.reserve(text.size() + 16);
  out.append(text.substr(0, i));
  while (i < text.size()) {
    uint32_t cp = 0;
    const size_t n = decode(text, i, cp);
    if (n == 0) {
      const auto byte = static_cast<unsigned char>(text[i]);
      if (byte <= 0x9f) {
        appendByte(out, byte);
      } else {
        out += text[i];
      }
      ++i;
    } else if (mustEscape(text, i, cp)) {
      appendCodePoint(out, cp);
      i += n;
    } else {
      out.append(text.substr(i, n));
      i += n;
    }
  }
  return out;
}

}  // namespace zorv::terminal
