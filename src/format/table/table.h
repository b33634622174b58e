#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "support/usererr/usererr.h"

namespace zorv::format::table {

// One column of a table: its header text and a query relative to one row.
struct Column {
  std::string_view Label;
  std::string_view Query;
};

// The table of a body: one line of column labels, then one line per row,
// where the i-th row holds the i-th result of each column's query (rows
// query, "|", column query), an empty line and the "%v entries"
// footer. Fails when the body is not JSON or a query does not parse.
usererr::Result<std::string> WriteOutputAsTable(std::string_view body, std::string_view rows,
                                                std::span<const Column> columns);

// A cell as shown: backspaces removed; form feed, line feed, carriage return
// and tab turned into blanks; other control characters written visibly
// (terminal::SanitizeText); more than 100 bytes cut to the first 97 bytes
// and "...".
std::string NormalizeCell(std::string_view text);

// The number of code points, each byte of an invalid UTF-8 sequence counted
// as one.
size_t CharacterCount(std::string_view text);

// Lays out lines of cells with elastic tab stops: each column as wide as its
// widest cell plus one blank, at least 10 characters; every cell is padded
// with blanks to its column's width, and every line ends with a line break.
// Lines may have fewer cells than others.
std::string LayOutCells(const std::vector<std::vector<std::string>>& lines);
// The cells of one column in one text: cell r is text[ends[r-1], ends[r]).
// A large table keeps millions of cells; one text a column takes a fraction
// of the memory of a string each.
struct ColumnCells {
  std::string text;
  std::vector<size_t> ends;

  size_t Size() const { return ends.size(); }
  std::string_view Cell(size_t r) const {
    const size_t start = r == 0 ? 0 : ends[r - 1];
    return std::string_view(text).substr(start, ends[r] - start);
  }
  void Add(std::string_view cell) {
    text.append(cell);
    ends.push_back(text.size());
  }
};

// The same layout for cells given column by column (cell 0 of a column is
// its header), `lines` lines of them; a column shorter than that has empty
// cells below.
std::string LayOutColumns(const std::vector<ColumnCells>& columns, size_t lines);

}  // namespace zorv::format::table
