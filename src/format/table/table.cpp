#include "format/table/table.h"

#include <algorithm>

#include "format/jsonutil/jsonutil.h"
#include "support/localize/localize.h"

namespace zorv::format::table {

usererr::Result<std::string> WriteOutputAsTable(std::string_view body, std::string_view rows,
                                                std::span<const Column> columns) {
  // Per column its label and then its cells, in one text a column. The
  // decoded answer goes as soon as the cells are made.
  std::vector<ColumnCells> cells;
  size_t rowCount = 0;
  {
    auto value = jsonutil::DecodeJSON(body);
    if (!value.ok()) return value.error();
    std::vector<std::string> queries;
    queries.reserve(columns.size());
    for (const Column& column : columns) {
      queries.push_back(std::string(rows) + "|" + std::string(column.Query));
    }
    jsonutil::QuerySet set(std::move(queries));
    cells.reserve(set.Size());
    for (size_t i = 0; i < set.Size(); ++i) {
      auto texts = jsonutil::GetValuesFromJSON(*value, set, i);
      if (!texts.ok()) return texts.error();
      rowCount = std::max(rowCount, texts->size());
      ColumnCells column;
      column.ends.reserve(texts->size() + 1);
      column.Add(NormalizeCell(columns[i].Label));
      for (std::string& text : *texts) {
        column.Add(NormalizeCell(text));
        std::string().swap(text);
      }
      column.text.shrink_to_fit();
      cells.push_back(std::move(column));
    }
  }
  std::string out = LayOutColumns(cells, rowCount + 1);
  out += '\n';
  out += localize::Sprintf(localize::TableFooter, rowCount);
  return out;
}

}  // namespace zorv::format::table
