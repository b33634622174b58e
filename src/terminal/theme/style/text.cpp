#include "terminal/theme/style/text.h"

#include <utf8proc.h>

#include <algorithm>
#include <cstdint>

namespace zorv::theme::style {
namespace {

enum class UnitKind { Escape, Space, Glyph };

// One piece of a text: an escape sequence, a space, or one grapheme cluster.
struct Unit {
  std::string_view bytes;
  int width;
  UnitKind kind;
};

size_t escapeLength(std::string_view s, size_t i) {
  const size_t n = s.size();
  if (i + 1 >= n) return 1;
  const auto at = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  if (s[i + 1] == '[') {
    size_t j = i + 2;
    while (j < n && at(j) >= 0x30 && at(j) <= 0x3F) ++j;
    while (j < n && at(j) >= 0x20 && at(j) <= 0x2F) ++j;
    if (j < n && at(j) >= 0x40 && at(j) <= 0x7E) ++j;
    return j - i;
  }
  if (s[i + 1] == ']') {
    size_t j = i + 2;
    while (j < n) {
      if (at(j) == 0x07) return j + 1 - i;
      if (at(j) == 0x1b && j + 1 < n && s[j + 1] == '\\') return j + 2 - i;
      ++j;
    }
    return n - i;
  }
  return 2;
}

// Decodes one code point at i; invalid bytes are taken one at a time as a
// code point of width 1.
size_t decode(std::string_view s, size_t i, int32_t& cp) {
  const auto* p = reinterpret_cast<const utf8proc_uint8_t*>(s.data() + i);
  const utf8proc_ssize_t len =
      utf8proc_iterate(p, static_cast<utf8proc_ssize_t>(s.size() - i), &cp);
  if (len <= 0) {
    cp = -1;
    return 1;
  }
  return static_cast<size_t>(len);
}

int codepointWidth(int32_t cp) {
  if (cp < 0) return 1;
  return utf8proc_charwidth(cp);
}

// Calls `f` with each unit of the text in turn.
template <typename F>
void forEachUnit(std::string_view s, F&& f) {
  size_t i = 0;
  while (i < s.size()) {
    if (s[i] == '\x1b') {
      const size_t len = escapeLength(s, i);
      f(Unit{s.substr(i, len), 0, UnitKind::Escape});
      i += len;
      continue;
    }
    if (s[i] == ' ') {
      f(Unit{s.substr(i, 1), 1, UnitKind::Space});
      ++i;
      continue;
    }
    // A printable ASCII character followed by ASCII or the end is a cluster
    // of its own, one cell wide; anything else may join what follows.
    const auto here = static_cast<unsigned char>(s[i]);
    if (here > 0x20 && here < 0x7F &&
        (i + 1 == s.size() || static_cast<unsigned char>(s[i + 1]) < 0x80)) {
      f(Unit{s.substr(i, 1), 1, UnitKind::Glyph});
      ++i;
      continue;
    }
    // One grapheme cluster.
    const size_t start = i;
    int32_t first = 0;
    i += decode(s, i, first);
    int width = codepointWidth(first);
    int32_t prev = first;
    utf8proc_int32_t state = 0;
    bool emojiPresentation = false;
    while (i < s.size() && s[i] != '\x1b' && s[i] != ' ' && first >= 0) {
      int32_t next = 0;
      const size_t len = decode(s, i, next);
      if (next < 0 || utf8proc_grapheme_break_stateful(prev, next, &state)) break;
      if (next == 0xFE0F) emojiPresentation = true;
      if (width == 0) width = codepointWidth(next);
      prev = next;
      i += len;
    }
    if (emojiPresentation && width == 1) width = 2;
    f(Unit{s.substr(start, i - start), width, UnitKind::Glyph});
  }
}

std::vector<Unit> scan(std::string_view s) {
  std::vector<Unit> units;
  forEachUnit(s, [&](const Unit& u) { units.push_back(u); });
  return units;
}

// Printable ASCII alone: one cell a byte, no escapes, nothing that joins.
bool isPlainAscii(std::string_view s) {
  for (const char c : s) {
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) return false;
  }
  return true;
}

bool isSgr(std::string_view esc) { return esc.size() >= 3 && esc[1] == '[' && esc.back() == 'm'; }

bool isReset(std::string_view esc) { return esc == "\x1b[0m" || esc == "\x1b[m"; }

std::vector<int> parseParams(std::string_view params) {
  std::vector<int> out;
  int value = 0;
  bool any = false;
  for (char c : params) {
    if (c == ';') {
      out.push_back(any ? value : 0);
      value = 0;
      any = false;
    } else if (c >= '0' && c <= '9') {
      value = value * 10 + (c - '0');
      if (value > 100000) value = 100000;
      any = true;
    } else {
      return {};  // sub-parameters and private forms pass through unchanged
    }
  }
  out.push_back(any ? value : 0);
  return out;
}

void appendColor(std::string& out, bool foreground, Color c, ColorProfile profile) {
  if (!out.empty()) out += ';';
  if (profile == ColorProfile::ANSI256) {
    out += foreground ? "38;5;" : "48;5;";
    out += std::to_string(NearestANSI256(c));
    return;
  }
  const int i = NearestANSI16(c);
  const int base = foreground ? (i < 8 ? 30 : 90) : (i < 8 ? 40 : 100);
  out += std::to_string(base + i % 8);
}

// Rewrites one SGR sequence for 256 or 16 colours.
std::string downgradeSgr(std::string_view esc, ColorProfile profile) {
  const std::string_view body = esc.substr(2, esc.size() - 3);
  const std::vector<int> p = parseParams(body);
  if (p.empty()) return std::string(esc);
  std::string out;
  for (size_t k = 0; k < p.size(); ++k) {
    const bool colour = p[k] == 38 || p[k] == 48;
    if (colour && k + 4 < p.size() && p[k + 1] == 2) {
      const auto ch = [](int v) { return static_cast<uint8_t>(v > 255 ? 255 : v); };
      appendColor(out, p[k] == 38, Color{ch(p[k + 2]), ch(p[k + 3]), ch(p[k + 4])}, profile);
      k += 4;
    } else if (colour && k + 2 < p.size() && p[k + 1] == 5) {
      if (profile == ColorProfile::ANSI256) {
        if (!out.empty()) out += ';';
        out += std::to_string(p[k]) + ";5;" + std::to_string(p[k + 2]);
      } else {
        appendColor(out, p[k] == 38, PaletteColor(p[k + 2]), profile);
      }
      k += 2;
    } else {
      if (!out.empty()) out += ';';
      out += std::to_string(p[k]);
    }
  }
  return "\x1b[" + out + "m";
}

// Places a word that starts a line, splitting it where it is wider than a line.
void placeWord(const std::vector<Unit>& word, int width, std::vector<std::string>& lines,
               std::string& cur, int& curWidth) {
  for (const Unit& u : word) {
    if (u.kind != UnitKind::Escape && curWidth > 0 && curWidth + u.width > width) {
      lines.push_back(std::move(cur));
      cur.clear();
      curWidth = 0;
    }
    cur += u.bytes;
    curWidth += u.width;
  }
}

// Closes styling that is still active at the end of a wrapped line and opens
// it again on the next line.
std::vector<std::string> carryStyles(std::vector<std::string> lines) {
  std::string active;
  for (std::string& line : lines) {
    std::string prefix = active;
    for (const Unit& u : scan(line)) {
      if (u.kind != UnitKind::Escape || !isSgr(u.bytes)) continue;
      if (isReset(u.bytes)) {
        active.clear();
      } else {
        active += u.bytes;
      }
    }
    line = prefix + line;
    if (!active.empty()) line += "\x1b[0m";
  }
  return lines;
}

}  // namespace

int CellWidth(std::string_view text) {
  if (isPlainAscii(text)) return static_cast<int>(text.size());
  int width = 0;
  forEachUnit(text, [&](const Unit& u) { width += u.width; });
  return width;
}

bool IsPlainAscii(std::string_view text) { return isPlainAscii(text); }

std::string StripEscapes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Text between escapes is copied a run at a time.
  size_t i = 0;
  while (i < text.size()) {
    const size_t esc = std::min(text.find('\x1b', i), text.size());
    out.append(text.substr(i, esc - i));
    if (esc == text.size()) break;
    i = esc + escapeLength(text, esc);
  }
  return out;
}

std::string Adapt(std::string_view text, ColorProfile profile) {
  switch (profile) {
    case ColorProfile::TrueColor:
      return std::string(text);
    case ColorProfile::NoColor:
      return StripEscapes(text);
    case ColorProfile::ANSI256:
    case ColorProfile::ANSI16:
      break;
  }
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '\x1b') {
      out += text[i++];
      continue;
    }
    const size_t len = escapeLength(text, i);
    const std::string_view esc = text.substr(i, len);
    out += isSgr(esc) ? downgradeSgr(esc, profile) : std::string(esc);
    i += len;
  }
  return out;
}

std::string ToUpper(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '\x1b') {
      const size_t len = escapeLength(text, i);
      out += text.substr(i, len);
      i += len;
      continue;
    }
    int32_t cp = 0;
    const size_t len = decode(text, i, cp);
    if (cp < 0) {
      out += text[i];
    } else {
      utf8proc_uint8_t buf[4];
      const utf8proc_ssize_t n = utf8proc_encode_char(utf8proc_toupper(cp), buf);
      out.append(reinterpret_cast<const char*>(buf), static_cast<size_t>(n));
    }
    i += len;
  }
  return out;
}

std::vector<std::string> Wrap(std::string_view line, int width) {
  if (width < 1 || CellWidth(line) <= width) return {std::string(line)};
  const std::vector<Unit> units = scan(line);
  std::vector<std::string> lines;
  std::string cur;
  int curWidth = 0;
  size_t k = 0;
  // The indentation of the first line belongs to it.
  while (k < units.size() && units[k].kind != UnitKind::Glyph) {
    cur += units[k].bytes;
    curWidth += units[k].width;
    ++k;
  }
  bool lineHasWord = false;
  while (k < units.size()) {
    // Gap (spaces and escapes) before the next word, then the word.
    std::string gap;
    int gapWidth = 0;
    std::string gapEscapes;
    while (k < units.size() && units[k].kind != UnitKind::Glyph) {
      gap += units[k].bytes;
      gapWidth += units[k].width;
      if (units[k].kind == UnitKind::Escape) gapEscapes += units[k].bytes;
      ++k;
    }
    std::vector<Unit> word;
    int wordWidth = 0;
    while (k < units.size() && units[k].kind != UnitKind::Space) {
      word.push_back(units[k]);
      wordWidth += units[k].width;
      ++k;
    }
    if (word.empty()) {  // trailing spaces: keep them while they fit
      if (curWidth + gapWidth <= width) {
        cur += gap;
      } else {
        cur += gapEscapes;
      }
      break;
    }
    if (lineHasWord && curWidth + gapWidth + wordWidth > width) {
      cur += gapEscapes;
      lines.push_back(std::move(cur));
      cur.clear();
      curWidth = 0;
    } else {
      cur += gap;
      curWidth += gapWidth;
    }
    placeWord(word, width, lines, cur, curWidth);
    lineHasWord = true;
  }
  lines.push_back(std::move(cur));
  return carryStyles(std::move(lines));
}

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (true) {
    const size_t nl = text.find('\n', start);
    if (nl == std::string_view::npos) {
      lines.emplace_back(text.substr(start));
      return lines;
    }
    lines.emplace_back(text.substr(start, nl - start));
    start = nl + 1;
  }
}

std::string RepeatToWidth(const std::string& piece, int cells) {
  std::string out;
  if (cells <= 0) return out;
  const int w = std::max(1, CellWidth(piece));
  const size_t count = static_cast<size_t>((cells + w - 1) / w);
  out.reserve(count * piece.size());
  for (size_t i = 0; i < count; ++i) out += piece;
  return out;
}

}  // namespace zorv::theme::style
