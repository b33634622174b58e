#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "format/jsonutil/decode.h"
#include "format/jsonutil/query_set.h"
#include "format/jsonutil/result_text.h"
#include "format/jsonutil/value.h"
#include "support/usererr/usererr.h"

namespace zorv::format::jsonutil {

// The text of a query's single result and the result itself; "<null>" and
// no result when the query does not parse or gives no or several results.
struct TextAndResult {
  std::string text;
  std::optional<QueryResult> result;
};

// Runs query `i` of the set on a decoded value.
TextAndResult GetValueFromJSON(const Value& value, QuerySet& queries, size_t i);
TextAndResult GetValueFromJSON(const Value& value, std::string_view query);

// The texts of all results of query `i` in order; fails when the query does
// not parse.
usererr::Result<std::vector<std::string>> GetValuesFromJSON(const Value& value, QuerySet& queries,
                                                            size_t i);
usererr::Result<std::vector<std::string>> GetValuesFromJSON(const Value& value,
                                                            std::string_view query);

bool IsJSONArray(const Value& value);

// Whether the value is a list or a dictionary; writes the trace line that
// tells the query leads to one.
bool IsComplexValue(const Value& value, std::string_view query);

}  // namespace zorv::format::jsonutil
