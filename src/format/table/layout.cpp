#include <algorithm>

#include "format/table/table.h"
#include "support/terminal/sanitize.h"

namespace zorv::format::table {
namespace {

constexpr size_t kMinColumnWidth = 10;
constexpr size_t kPadding = 1;
constexpr size_t kMaxCellBytes = 100;
constexpr size_t kCutCellBytes = 97;

bool isContinuation(unsigned char c) { return (c & 0xc0) == 0x80; }

// The length of the valid UTF-8 sequence at the start of `s`, or 0.
size_t sequenceLength(std::string_view s) {
  const unsigned char c = static_cast<unsigned char>(s[0]);
  size_t n = 0;
  unsigned char lo = 0x80;
  unsigned char hi = 0xbf;
  if (c < 0x80) return 1;
  if (c >= 0xc2 && c <= 0xdf) {
    n = 2;
  } else if (c >= 0xe0 && c <= 0xef) {
    n = 3;
    if (c == 0xe0) lo = 0xa0;
    if (c == 0xed) hi = 0x9f;
  } else if (c >= 0xf0 && c <= 0xf4) {
    n = 4;
    if (c == 0xf0) lo = 0x90;
    if (c == 0xf4) hi = 0x8f;
  } else {
    return 0;
  }
  if (s.size() < n) return 0;
  const unsigned char second = static_cast<unsigned char>(s[1]);
  if (second < lo || second > hi) return 0;
  for (size_t i = 2; i < n; ++i) {
    if (!isContinuation(static_cast<unsigned char>(s[i]))) return 0;
  }
  return n;
}

}  // namespace

size_t CharacterCount(std::string_view text) {
  size_t count = 0;
  size_t i = 0;
  while (i < text.size()) {
    const size_t n = sequenceLength(text.substr(i));
    i += n == 0 ? 1 : n;
    ++count;
  }
  return count;
}

std::string NormalizeCell(std::string_view text) {
  std::string out;
  out.reserve(std::min(text.size(), kMaxCellBytes));
  for (const char c : text) {
    switch (c) {
      case '\b':
        break;
      case '\f':
      case '\n':
      case '\r':
      case '\t':
        out.push_back(' ');
        break;
      default:
        out.push_back(c);
        break;
    }
  }
  // Widths are measured on what is shown: the escapes, not the controls.
  if (terminal::NeedsSanitizing(out)) out = terminal::SanitizeText(out);
  if (out.size() > kMaxCellBytes) {
    out.resize(kCutCellBytes);
    // A character cut in two must not leave a byte a terminal executes.
    if (terminal::NeedsSanitizing(out)) out = terminal::SanitizeText(out);
    out += "...";
  }
  return out;
}

std::string LayOutCells(const std::vector<std::vector<std::string>>& lines) {
  std::vector<size_t> widths;
  size_t total = 0;
  for (const auto& line : lines) {
    if (line.size() > widths.size()) widths.resize(line.size(), kMinColumnWidth);
    for (size_t i = 0; i < line.size(); ++i) {
      widths[i] = std::max(widths[i], CharacterCount(line[i]) + kPadding);
      total += line[i].size();
    }
  }
  std::string out;
  out.reserve(total + lines.size() * (1 + 2 * widths.size()));
  for (const auto& line : lines) {
    for (size_t i = 0; i < line.size(); ++i) {
      out += line[i];
      out.append(widths[i] - CharacterCount(line[i]), ' ');
    }
    out.push_back('\n');
  }
  return out;
}

}  // namespace zorv::format::table
