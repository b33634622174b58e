#include "terminal/theme/style/table.h"

#include <algorithm>
#include <deque>
#include <numeric>

#include "terminal/theme/style/text.h"

namespace zorv::theme::style {
namespace {

int contentWidth(const std::string& text) {
  if (text.find('\n') == std::string::npos) return CellWidth(text);
  int w = 0;
  for (const std::string& l : SplitLines(text)) w = std::max(w, CellWidth(l));
  return w;
}

// Appends one line of cells that are all plain ASCII and fit their column,
// drawn as style::Render draws such a cell (padding, alignment in the
// column, the style's colours around it) without making a text per cell.
// Returns false, appending nothing, when a cell is of another kind or the
// style needs more than that (capitals, a frame, vertical padding).
template <typename CellAt>
bool appendPlainRow(const Style& style, const std::vector<int>& widths, const std::string& left,
                    const std::string& right, const CellAt& cellAt, std::string& out) {
  if (style.uppercase || style.border || style.padding.top > 0 || style.padding.bottom > 0) {
    return false;
  }
  const int padLeft = std::max(0, style.padding.left);
  const int padRight = std::max(0, style.padding.right);
  for (size_t c = 0; c < widths.size(); ++c) {
    if (widths[c] <= 0) return false;
    const std::string& text = cellAt(c);
    const int inner = std::max(1, widths[c] - style.padding.left - style.padding.right);
    if (!IsPlainAscii(text) || static_cast<int>(text.size()) > inner) return false;
  }
  const std::string params = SgrParams(style);
  const std::string open = params.empty() ? std::string() : "\x1b[" + params + "m";
  out += left;
  for (size_t c = 0; c < widths.size(); ++c) {
    if (c > 0) out += left;
    const std::string& text = cellAt(c);
    const int inner = std::max(1, widths[c] - style.padding.left - style.padding.right);
    const int extra = inner - static_cast<int>(text.size());
    const int before = extra > 0 ? static_cast<int>(extra * style.alignHorizontal) : 0;
    out += open;
    const int after = extra - before + padRight;
    out.append(static_cast<size_t>(padLeft) + static_cast<size_t>(before), ' ');
    out += text;
    out.append(static_cast<size_t>(after), ' ');
    if (!open.empty()) out += "\x1b[0m";
  }
  out += right;
  return true;
}

// Appends the lines of one row whose cells may wrap or span several lines:
// each cell rendered in its column, shorter cells filled with blank lines.
template <typename CellAt>
void appendRow(const Style& style, const std::vector<int>& widths, const std::string& left,
               const std::string& right, const CellAt& cellAt, std::vector<std::string>& rendered,
               std::string& out) {
  const size_t columns = widths.size();
  Style cell = style;
  std::vector<std::vector<std::string>> cellLines(columns);
  size_t height = 1;
  for (size_t c = 0; c < columns; ++c) {
    cell.width = widths[c];
    rendered[c] = style::Render(cell, cellAt(c));
    cellLines[c] = SplitLines(rendered[c]);
    height = std::max(height, cellLines[c].size());
  }
  for (size_t c = 0; c < columns; ++c) {
    if (cellLines[c].size() >= height) continue;
    cell.width = widths[c];
    const std::string blank = style::Render(cell, "");
    while (cellLines[c].size() < height) cellLines[c].push_back(blank);
  }
  for (size_t h = 0; h < height; ++h) {
    if (h > 0) out += '\n';
    out += left;
    for (size_t c = 0; c < columns; ++c) {
      if (c > 0) out += left;
      out += cellLines[c][h];
    }
    out += right;
  }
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

std::vector<int> Table::columnWidths(const std::vector<const std::vector<std::string>*>& contents,
                                     const std::vector<Style>& styles, size_t columns) const {
  std::vector<int> widths(columns, 0);
  std::vector<int> minimum(columns, 1);
  for (size_t r = 0; r < contents.size(); ++r) {
    const int pad = styles[r].padding.left + styles[r].padding.right;
    const std::vector<std::string>& cells = *contents[r];
    for (size_t c = 0; c < columns; ++c) {
      const int content = c < cells.size() ? contentWidth(cells[c]) : 0;
      widths[c] = std::max(widths[c], content + pad);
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

  // The cells of each line (header first) and its style, computed once.
  // Cells are read where they are; only a row whose style asks for capitals
  // gets a changed copy (a deque keeps the copies in place as it grows).
  const bool hasHeader = !headers_.empty();
  std::vector<const std::vector<std::string>*> contents;
  std::vector<Style> styles;
  std::deque<std::vector<std::string>> capitals;
  contents.reserve(rows_.size() + 1);
  styles.reserve(rows_.size() + 1);
  const auto add = [&](const std::vector<std::string>& cells, int row) {
    Style s = styleFunc_ ? styleFunc_(row) : Style{};
    if (s.uppercase) {
      std::vector<std::string>& upper = capitals.emplace_back();
      for (const std::string& cell : cells) upper.push_back(ToUpper(cell));
      contents.push_back(&upper);
    } else {
      contents.push_back(&cells);
    }
    s.uppercase = false;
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
  const std::string headerRule =
      hasHeader ? rule(b.MiddleLeft, b.Top, b.Middle, b.MiddleRight) : std::string();
  static const std::string kNoCell;
  const auto cellAt = [&](size_t r, size_t c) -> const std::string& {
    const std::vector<std::string>& cells = *contents[r];
    return c < cells.size() ? cells[c] : kNoCell;
  };

  std::string out = rule(b.TopLeft, b.Top, b.MiddleTop, b.TopRight);
  size_t estimate = out.size() + 1;
  for (size_t c = 0; c < columns; ++c) estimate += static_cast<size_t>(widths[c]) + left.size();
  out.reserve((estimate + right.size() + 1) * (contents.size() + 3));

  std::vector<std::string> rendered(columns);
  for (size_t r = 0; r < contents.size(); ++r) {
    const Style& rowStyle = styles[r];
    out += '\n';
    if (!appendPlainRow(
            rowStyle, widths, left, right,
            [&](size_t c) -> const std::string& { return cellAt(r, c); }, out)) {
      appendRow(
          rowStyle, widths, left, right,
          [&](size_t c) -> const std::string& { return cellAt(r, c); }, rendered, out);
    }
    if (r == 0 && hasHeader) {
      out += '\n';
      out += headerRule;
    }
  }
  out += '\n';
  out += rule(b.BottomLeft, b.Bottom, b.MiddleBottom, b.BottomRight);
  return out;
}

}  // namespace zorv::theme::style
