#pragma once

#include <string>
#include <string_view>

#include "format/jsonutil/value.h"

namespace zorv::format::jsonutil {

// Shown for an absent result, JSON null and a query that failed.
inline constexpr std::string_view kNullText = "<null>";
// Shown for a result that is a list or a dictionary.
inline constexpr std::string_view kComplexValueText = "<complex value>";

// One result of a query: a value, or an error of the query engine.
struct QueryResult {
  QueryResult() = default;
  explicit QueryResult(Value v) : value(std::move(v)) {}
  static QueryResult Error(std::string message) {
    QueryResult r;
    r.failed = true;
    r.error = std::move(message);
    return r;
  }

  bool failed = false;
  Value value;        // when not failed
  std::string error;  // the engine's message when failed
};

// The text of a scalar: texts unquoted and unescaped, "true", "false",
// numbers in the shortest form that reads back as the same double (Go's %g:
// exponent form below 1e-4 and from 1e+06 on), "<null>" for JSON null. Lists
// and dictionaries give "<complex value>".
std::string ScalarText(jv v);

// The text of one query result as renderings show it (`stringify`): null
// when absent; errors, lists and dictionaries are explained in the trace
// with the query.
std::string ResultText(const QueryResult* result, std::string_view query);

}  // namespace zorv::format::jsonutil
