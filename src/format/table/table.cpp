#include "format/table/table.h"

#include <algorithm>

#include "format/jsonutil/jsonutil.h"
#include "support/localize/localize.h"

namespace zorv::format::table {

usererr::Result<std::string> WriteOutputAsTable(std::string_view body, std::string_view rows,
                                                std::span<const Column> columns) {
  auto value = jsonutil::DecodeJSON(body);
  if (!value.ok()) return value.error();

  std::vector<std::string> queries;
  queries.reserve(columns.size());
  for (const Column& column : columns) {
    queries.push_back(std::string(rows) + "|" + std::string(column.Query));
  }
  jsonutil::QuerySet set(std::move(queries));
  std::vector<std::vector<std::string>> cells;  // per column
  size_t rowCount = 0;
  for (size_t i = 0; i < set.Size(); ++i) {
    auto texts = jsonutil::GetValuesFromJSON(*value, set, i);
    if (!texts.ok()) return texts.error();
    rowCount = std::max(rowCount, texts->size());
    cells.push_back(std::move(texts).value());
  }

  std::vector<std::vector<std::string>> lines(rowCount + 1);
  for (const Column& column : columns) lines[0].push_back(NormalizeCell(column.Label));
  for (size_t r = 0; r < rowCount; ++r) {
    auto& line = lines[r + 1];
    line.reserve(columns.size());
    for (const auto& column : cells) {
      line.push_back(r < column.size() ? NormalizeCell(column[r]) : std::string());
    }
  }
  std::string out = LayOutCells(lines);
  out += '\n';
  out += localize::Sprintf(localize::TableFooter, rowCount);
  return out;
}

}  // namespace zorv::format::table
