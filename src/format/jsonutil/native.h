#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "format/jsonutil/result_text.h"
#include "format/jsonutil/simple_path.h"
#include "format/jsonutil/value.h"

namespace zorv::format::jsonutil {

struct NativeNode;

// A query in the part of the jq language that renderings use — member
// paths, iterations, "//", pipes, commas, comparisons, "and", "or",
// arithmetic, string interpolation, array and object construction, "if",
// "?" and the filters length, join, keys, map, select, not, tostring,
// tojson, tonumber, type, empty, add, values, recurse, todate and
// fromdate — answered without compiling a program for the query engine.
//
// The results are exactly the engine's. Parse refuses every text it is not
// sure to read as the engine does, and Evaluate gives up (returns false)
// whenever a step would end in an error of the engine or meets a case whose
// outcome it does not reproduce; the query then goes to the engine.
class NativeQuery {
 public:
  static std::optional<NativeQuery> Parse(std::string_view query);

  // Appends all results in the engine's order, at most `maxResults` (0: no
  // limit). Returns false, leaving `out` unchanged, when the query has to go
  // to the engine. `memo` (optional) must belong to this input: queries that
  // start with the same part before a pipe evaluate it once.
  bool Evaluate(const Value& input, size_t maxResults, std::vector<QueryResult>& out,
                SimplePath::Memo* memo = nullptr) const;

 private:
  std::shared_ptr<const NativeNode> root_;
};

}  // namespace zorv::format::jsonutil
