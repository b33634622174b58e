#include "terminal/theme/style/table.h"

#include <algorithm>
#include <numeric>

#include "support/text/join.h"
#include "terminal/theme/style/text.h"

namespace zorv::theme::style {
namespace {

int contentWidth(const std::string& text) {
  if (text.find('\n') == std::string::npos) return CellWidth(text);
  int w = 0;
  for (const std::string& l : SplitLines(text)) w = std::max(w, CellWidth(l));
  return w;
}

}  // namespace

Table& Table::Headers(std::vector<std::string> headers) {
  headers_ = std::move(headers);
  return *this;
}

Table& Table::Row(std::vector<std::string> cells) {
  rows_.push_back(std::move(cells));
  return *this;
}

Table& Table::Border(BorderChars border) {
  border_ = std::move(border);
  return *this;
}

Table& Table::BorderStyle(Style style) {
  borderStyle_ = std::move(style);
  return *this;
}

Table& Table::StyleFunc(std::function<Style(int)> f) {
  styleFunc_ = std::move(f);
  return *this;
}

Table& Table::Width(int width) {
  width_ = width;
  return *this;
}

std::vector<int> Table::columnWidths(const std::vector<std::vector<std::string>>& contents,
                                     const std::vector<Style>& styles, size_t columns) const {
  std::vector<int> widths(columns, 0);
  std::vector<int> minimum(columns, 1);
  for (size_t r = 0; r < contents.size(); ++r) {
    const int pad = styles[r].padding.left + styles[r].padding.right;
    for (size_t c = 0; c < columns; ++c) {
      widths[c] = std::max(widths[c], contentWidth(contents[r][c]) + pad);
      minimum[c] = std::max(minimum[c], pad + 1);
    }
  }
  if (width_ <= 0) return widths;
  const int overhead = 2 + static_cast<int>(columns) - 1;
  const int available = width_ - overhead;
  int total = std::accumulate(widths.begin(), widths.end(), 0);
  while (total > available) {
    size_t widest = columns;
    for (size_t c = 0; c < columns; ++c) {
      if (widths[c] > minimum[c] && (widest == columns || widths[c] > widths[widest])) widest = c;
    }
    if (widest == columns) break;  // nothing left to shrink
    --widths[widest];
    --total;
  }
  if (total < available) widths.back() += available - total;
  return widths;
}

std::string Table::Render() const {
  size_t columns = headers_.size();
  for (const auto& r : rows_) columns = std::max(columns, r.size());
  if (columns == 0) return "";

  const bool hasHeader = !headers_.empty();
  std::vector<std::vector<std::string>> contents;
  std::vector<Style> styles;
  const auto add = [&](const std::vector<std::string>& cells, int row) {
    Style s = styleFunc_ ? styleFunc_(row) : Style{};
    std::vector<std::string> line(columns);
    for (size_t c = 0; c < cells.size(); ++c) line[c] = s.uppercase ? ToUpper(cells[c]) : cells[c];
    s.uppercase = false;
    contents.push_back(std::move(line));
    styles.push_back(std::move(s));
  };
  if (hasHeader) add(headers_, kHeaderRow);
  for (size_t r = 0; r < rows_.size(); ++r) add(rows_[r], static_cast<int>(r));

  const std::vector<int> widths = columnWidths(contents, styles, columns);
  const BorderChars& b = border_;
  const auto paint = [&](const std::string& s) { return style::Render(borderStyle_, s); };
  const auto rule = [&](const std::string& left, const std::string& fill, const std::string& mid,
                        const std::string& right) {
    std::string line = left;
    for (size_t c = 0; c < columns; ++c) {
      if (c > 0) line += mid;
      line += RepeatToWidth(fill, widths[c]);
    }
    return paint(line + right);
  };
  const std::string left = paint(b.Left);
  const std::string right = paint(b.Right);

  std::vector<std::string> out;
  out.push_back(rule(b.TopLeft, b.Top, b.MiddleTop, b.TopRight));
  std::vector<std::string> rendered(columns);
  for (size_t r = 0; r < contents.size(); ++r) {
    Style cell = styles[r];
    // Cells of one line each (the common case) make the row as they are.
    bool oneLine = true;
    for (size_t c = 0; c < columns; ++c) {
      cell.width = widths[c];
      rendered[c] = style::Render(cell, contents[r][c]);
      oneLine = oneLine && rendered[c].find('\n') == std::string::npos;
    }
    if (oneLine) {
      std::string line = left;
      for (size_t c = 0; c < columns; ++c) {
        if (c > 0) line += left;
        line += rendered[c];
      }
      out.push_back(line + right);
      if (r == 0 && hasHeader) out.push_back(rule(b.MiddleLeft, b.Top, b.Middle, b.MiddleRight));
      continue;
    }
    std::vector<std::vector<std::string>> cellLines(columns);
    size_t height = 1;
    for (size_t c = 0; c < columns; ++c) {
      cellLines[c] = SplitLines(rendered[c]);
      height = std::max(height, cellLines[c].size());
    }
    for (size_t c = 0; c < columns; ++c) {
      cell.width = widths[c];
      const std::string blank = style::Render(cell, "");
      while (cellLines[c].size() < height) cellLines[c].push_back(blank);
    }
    for (size_t h = 0; h < height; ++h) {
      std::string line = left;
      for (size_t c = 0; c < columns; ++c) {
        if (c > 0) line += left;
        line += cellLines[c][h];
      }
      out.push_back(line + right);
    }
    if (r == 0 && hasHeader) out.push_back(rule(b.MiddleLeft, b.Top, b.Middle, b.MiddleRight));
  }
  out.push_back(rule(b.BottomLeft, b.Bottom, b.MiddleBottom, b.BottomRight));

  return text::Join(out, "\n");
}

}  // namespace zorv::theme::style
