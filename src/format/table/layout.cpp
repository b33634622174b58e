#include <algorithm>

#include "format/table/table.h"
#include "support/terminal/sanitize.h"
#include "support/text/utf8.h"

namespace zorv::format::table {
namespace {

constexpr size_t kMinColumnWidth = 10;
constexpr size_t kPadding = 1;
constexpr size_t kMaxCellBytes = 100;
constexpr size_t kCutCellBytes = 97;

}  // namespace

size_t CharacterCount(std::string_view text) {
  size_t count = 0;
  size_t i = 0;
  while (i < text.size()) {
    char32_t cp = 0;
    const size_t n = zorv::text::DecodeUtf8(text, i, cp);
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

std::string LayOutColumns(const std::vector<ColumnCells>& columns, size_t lines) {
  std::vector<size_t> widths(columns.size(), kMinColumnWidth);
  size_t total = 0;
  for (size_t c = 0; c < columns.size(); ++c) {
    for (size_t r = 0; r < columns[c].Size(); ++r) {
      widths[c] = std::max(widths[c], CharacterCount(columns[c].Cell(r)) + kPadding);
    }
    total += columns[c].text.size();
  }
  std::string out;
  out.reserve(total + lines * (1 + 2 * widths.size()));
  for (size_t r = 0; r < lines; ++r) {
    for (size_t c = 0; c < columns.size(); ++c) {
      const std::string_view cell = r < columns[c].Size() ? columns[c].Cell(r) : std::string_view();
      out.append(cell);
      out.append(widths[c] - CharacterCount(cell), ' ');
    }
    out.push_back('\n');
  }
  return out;
}

}  // namespace zorv::format::table
