#include "support/localize/localize.h"

#include <utf8proc.h>

#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/streams.h"
#include "support/text/utf8.h"

namespace zorv::localize {

#define ZORV_ENTRY(entry_name, text) const Entry entry_name{#entry_name, text};
#include "support/localize/catalogue.inc"
#undef ZORV_ENTRY

namespace {

constexpr char kHex[] = "0123456789abcdef";

std::string hexOf(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    out.push_back(kHex[c >> 4]);
    out.push_back(kHex[c & 0xf]);
  }
  return out;
}

template <typename I>
std::string decimal(I value) {
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  (void)ec;
  return std::string(buf, end);
}

template <typename I>
std::string hexInt(I value) {
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, 16);
  (void)ec;
  return std::string(buf, end);
}

size_t utf8Length(std::string_view text, size_t i) {
  char32_t cp = 0;
  return zorv::text::DecodeUtf8(text, i, cp);
}

// Whether a code point prints as itself inside %q: letters, marks, numbers,
// punctuation, symbols and the ASCII space. Other spaces, controls, format
// characters and unassigned code points are escaped.
bool isPrint(uint32_t cp) {
  if (cp == ' ') return true;
  const utf8proc_category_t cat = utf8proc_category(static_cast<utf8proc_int32_t>(cp));
  return cat >= UTF8PROC_CATEGORY_LU && cat <= UTF8PROC_CATEGORY_SO;
}

void appendHex(std::string& out, uint32_t value, int digits) {
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
    out.push_back(kHex[(value >> shift) & 0xf]);
}

std::string formatOne(char verb, const Arg& arg) {
  return std::visit(
      [verb](const auto& v) -> std::string {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::string>) {
          if (verb == 'q') return Quote(v);
          if (verb == 'x') return hexOf(v);
          return v;
        } else if constexpr (std::is_same_v<T, Bytes>) {
          if (verb == 'q') return Quote(v.data);
          if (verb == 'x') return hexOf(v.data);
          return v.data;
        } else if constexpr (std::is_same_v<T, bool>) {
          return v ? "true" : "false";
        } else if constexpr (std::is_same_v<T, double>) {
          return FormatFloatG(v);
        } else {
          if (verb == 'x') return hexInt(v);
          if (verb == 'd' || verb == 'v') return GroupDigits(decimal(v));
          return decimal(v);
        }
      },
      arg.value());
}

}  // namespace

std::string GroupDigits(std::string_view digits) {
  std::string_view sign;
  if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) {
    sign = digits.substr(0, 1);
    digits.remove_prefix(1);
  }
  std::string out(sign);
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
    out.push_back(digits[i]);
  }
  return out;
}

std::string FormatFloatG(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "+Inf" : "-Inf";
  if (value == 0) return std::signbit(value) ? "-0" : "0";
  // Shortest round-trip digits in scientific form: d.ddddde±XX.
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  (void)ec;
  std::string_view sci(buf, static_cast<size_t>(end - buf));
  const size_t epos = sci.find('e');
  std::string_view mantissa = sci.substr(0, epos);
  int exp = 0;
  std::from_chars(sci.data() + epos + 1 + (sci[epos + 1] == '+' ? 1 : 0), sci.data() + sci.size(),
                  exp);
  std::string sign;
  if (mantissa[0] == '-') {
    sign = "-";
    mantissa.remove_prefix(1);
  }
  std::string digits;
  for (char c : mantissa) {
    if (c != '.') digits.push_back(c);
  }
  // Go's shortest %g: exponent form below 1e-4 and from 1e+06 on (the
  // precision used for that decision is 6 whatever the digit count).
  const int eprec = 6;
  if (exp < -4 || exp >= eprec) {
    std::string out = sign + digits.substr(0, 1);
    if (digits.size() > 1) out += "." + digits.substr(1);
    out += exp < 0 ? "e-" : "e+";
    const int a = exp < 0 ? -exp : exp;
    if (a < 10) out += "0";
    out += std::to_string(a);
    return out;
  }
  std::string out = sign;
  if (exp < 0) {
    out += "0." + std::string(static_cast<size_t>(-exp - 1), '0') + digits;
  } else if (static_cast<size_t>(exp) + 1 >= digits.size()) {
    out += digits + std::string(static_cast<size_t>(exp) + 1 - digits.size(), '0');
  } else {
    out += digits.substr(0, static_cast<size_t>(exp) + 1) + "." +
           digits.substr(static_cast<size_t>(exp) + 1);
  }
  return out;
}

std::string Quote(std::string_view text) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size();) {
    char32_t cp = 0;
    const size_t n = zorv::text::DecodeUtf8(text, i, cp);
    if (n == 0) {  // a byte that is not valid UTF-8
      out += "\\x";
      appendHex(out, static_cast<unsigned char>(text[i]), 2);
      ++i;
      continue;
    }
    // The characters with a named escape, and the letters of their escapes.
    constexpr std::string_view kNamed = "\a\b\f\n\r\t\v\\\"";
    constexpr std::string_view kLetters = "abfnrtv\\\"";
    const size_t named = cp < 0x80 ? kNamed.find(static_cast<char>(cp)) : std::string_view::npos;
    if (named != std::string_view::npos) {
      out.push_back('\\');
      out.push_back(kLetters[named]);
    } else if (cp < 0x20 || cp == 0x7f) {
      out += "\\x";
      appendHex(out, cp, 2);
    } else if (isPrint(cp)) {
      out.append(text.substr(i, n));
    } else if (cp < 0x10000) {
      out += "\\u";
      appendHex(out, cp, 4);
    } else {
      out += "\\U";
      appendHex(out, cp, 8);
    }
    i += n;
  }
  out += "\"";
  return out;
}

namespace {

// Reads an explicit argument index "[n]" at format[i] (one-based). Returns
// the zero-based index, or -1 for a malformed or out-of-range index; i moves
// past what was read (only the "[" when there is no closing bracket).
long argumentIndex(std::string_view format, size_t& i, size_t count) {
  const size_t close = format.find(']', i);
  if (close == std::string_view::npos) {
    ++i;
    return -1;
  }
  size_t index = 0;
  const char* first = format.data() + i + 1;
  const char* last = format.data() + close;
  const auto [ptr, ec] = std::from_chars(first, last, index);
  i = close + 1;
  if (ec != std::errc{} || ptr != last || first == last || index == 0 || index > count) return -1;
  return static_cast<long>(index - 1);
}

bool isFlag(char c) { return c == '#' || c == '0' || c == '+' || c == '-' || c == ' '; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string Format(std::string_view format, std::span<const Arg> args) {
  std::string out;
  out.reserve(format.size() + 16);
  size_t next = 0;
  size_t i = 0;
  while (i < format.size()) {
    const size_t percent = format.find('%', i);
    out.append(
        format.substr(i, percent == std::string_view::npos ? std::string_view::npos : percent - i));
    if (percent == std::string_view::npos) break;
    i = percent + 1;
    // Flags, width and precision are accepted and ignored: no catalogue entry
    // uses them, and skipping them keeps the error markers right for texts
    // from elsewhere.
    bool goodIndex = true;
    while (i < format.size() && isFlag(format[i])) ++i;
    if (i < format.size() && format[i] == '[') {
      const long index = argumentIndex(format, i, args.size());
      if (index < 0) {
        goodIndex = false;
      } else {
        next = static_cast<size_t>(index);
      }
    }
    while (i < format.size() && (isDigit(format[i]) || format[i] == '*' || format[i] == '.')) ++i;
    if (i >= format.size()) {
      out += "%!(NOVERB)";
      break;
    }
    // The verb is one character; a multi-byte character is kept whole.
    size_t verbLength = utf8Length(format, i);
    if (verbLength == 0) verbLength = 1;
    const std::string_view verb = format.substr(i, verbLength);
    i += verbLength;
    if (verb == "%") {
      out.push_back('%');
    } else if (!goodIndex) {
      out += "%!" + std::string(verb) + "(BADINDEX)";
    } else if (next >= args.size()) {
      out += "%!" + std::string(verb) + "(MISSING)";
    } else {
      out += formatOne(verb[0], args[next++]);
    }
  }
  return out;
}

void Init() {}

std::string SprintS(std::string_view text) { return Format(text, {}); }

void WriteStdout(std::string_view text) { platform::WriteAll(platform::kStdout, text); }

}  // namespace zorv::localize
