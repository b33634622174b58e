#pragma once

#include <functional>
#include <string>
#include <vector>

#include "terminal/theme/style/style.h"

namespace zorv::theme::style {

// A table with a frame, a line under the header row and lines between the
// columns (none between data rows). Cell text wraps so that the table is
// exactly `width` cells wide when a width is given; columns share out the
// space by shrinking the widest first and giving spare space to the last.
class Table {
 public:
  static constexpr int kHeaderRow = -1;

  Table& Headers(std::vector<std::string> headers);
  Table& Row(std::vector<std::string> cells);
  Table& Border(BorderChars border);
  Table& BorderStyle(Style style);
  // The style of the cells of one row: kHeaderRow, then data rows from 0.
  Table& StyleFunc(std::function<Style(int row)> f);
  Table& Width(int width);

  std::string Render() const;

 private:
  std::vector<int> columnWidths(const std::vector<const std::vector<std::string>*>& contents,
                                const std::vector<Style>& styles, size_t columns) const;

  std::vector<std::string> headers_;
  std::vector<std::vector<std::string>> rows_;
  BorderChars border_;
  Style borderStyle_;
  std::function<Style(int)> styleFunc_;
  int width_ = 0;
};

}  // namespace zorv::theme::style
