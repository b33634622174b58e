#include "format/table/table.h"

#include <algorithm>

#include "format/jsonutil/jsonutil.h"
#include "format/jsonutil/rows.h"
#include "support/localize/localize.h"
#include "support/logger/logger.h"

namespace zorv::format::table {
namespace {

// Whether "ROWS|query" reads as ROWS followed by the query alone, so that the
// query may run on each row by itself: its brackets and quotes are balanced,
// no comment could swallow what follows, and it is not empty (an empty
// query after "|" does not parse).
bool runsOnEachRow(std::string_view query) {
  return query.find_first_not_of(" \t\n") != std::string_view::npos &&
         query.find('#') == std::string_view::npos && jsonutil::IsSelfContained(query);
}

// The cells of each column, made by decoding the body one row at a time and
// running the column queries on each row: a large answer is never decoded
// whole. The results are those of the queries "ROWS|column" on the whole
// body (each query's results are the concatenation of its results for each
// row); false when that cannot be done without the query engine or the body
// is not of the simple shape, and the caller runs the queries on the whole
// decoded body.
bool cellsRowByRow(std::string_view body, std::string_view rows, std::span<const Column> columns,
                   std::vector<ColumnCells>& cells) {
  if (rows.find('#') != std::string_view::npos) return false;
  const auto path = jsonutil::SimplePath::Parse(rows);
  if (!path || !path->MembersThenIteration()) return false;
  std::vector<std::string> queries;
  queries.reserve(columns.size());
  for (const Column& column : columns) {
    if (!runsOnEachRow(column.Query)) return false;
    queries.emplace_back(column.Query);
  }
  jsonutil::QuerySet set(std::move(queries));
  for (size_t i = 0; i < set.Size(); ++i) {
    if (!set.MayRunWithoutEngine(i)) return false;
  }
  cells.assign(columns.size(), ColumnCells());
  for (size_t i = 0; i < columns.size(); ++i) cells[i].Add(NormalizeCell(columns[i].Label));
  // Lists and dictionaries among a column's results, in order: their trace
  // lines are written column by column, as the queries on the whole body
  // write them.
  std::vector<std::string> complexKinds(columns.size());
  std::vector<jsonutil::QueryResult> results;
  const bool done = jsonutil::ForEachRow(body, *path, [&](const jsonutil::Value& row) {
    for (size_t i = 0; i < set.Size(); ++i) {
      results.clear();
      if (!set.RunWithoutEngine(i, row, 0, results)) return false;
      for (const jsonutil::QueryResult& r : results) {
        const jv v = r.value.Borrow();
        const jv_kind kind = jv_get_kind(v);
        if (kind == JV_KIND_STRING) {
          cells[i].Add(NormalizeCell(jsonutil::StringBytes(v)));
          continue;
        }
        if (kind == JV_KIND_ARRAY || kind == JV_KIND_OBJECT) {
          complexKinds[i].push_back(kind == JV_KIND_ARRAY ? 'a' : 'o');
        }
        cells[i].Add(NormalizeCell(jsonutil::ScalarText(v)));
      }
    }
    return true;
  });
  if (!done) {
    cells.clear();
    return false;
  }
  for (size_t i = 0; i < columns.size(); ++i) {
    if (complexKinds[i].empty()) continue;
    const std::string query = std::string(rows) + "|" + std::string(columns[i].Query);
    for (const char kind : complexKinds[i]) {
      logger::Logf(kind == 'a' ? localize::JsonutilQueryToArray : localize::JsonutilQueryToObject,
                   query);
    }
  }
  for (ColumnCells& column : cells) {
    column.text.shrink_to_fit();
    column.ends.shrink_to_fit();
  }
  return true;
}

// The cells of each column from the queries "ROWS|column" run on the whole
// decoded body; the decoded body goes as soon as the cells are made.
usererr::Result<bool> cellsOfWholeBody(std::string_view body, std::string_view rows,
                                       std::span<const Column> columns,
                                       std::vector<ColumnCells>& cells) {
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
  return true;
}

}  // namespace

usererr::Result<std::string> WriteOutputAsTable(std::string_view body, std::string_view rows,
                                                std::span<const Column> columns) {
  // Per column its label and then its cells, in one text a column.
  std::vector<ColumnCells> cells;
  if (!cellsRowByRow(body, rows, columns, cells)) {
    auto made = cellsOfWholeBody(body, rows, columns, cells);
    if (!made.ok()) return made.error();
  }
  size_t rowCount = 0;
  for (const ColumnCells& column : cells) rowCount = std::max(rowCount, column.Size() - 1);
  std::string out = LayOutColumns(cells, rowCount + 1);
  out += '\n';
  out += localize::Sprintf(localize::TableFooter, rowCount);
  return out;
}

}  // namespace zorv::format::table
