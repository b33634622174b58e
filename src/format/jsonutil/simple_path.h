#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "format/jsonutil/result_text.h"
#include "format/jsonutil/value.h"

namespace zorv::format::jsonutil {

// A query made only of member names, iterations and pipes, such as
// ".items[]", ".a.b", "." or ".items[] | .name". Such queries are answered
// without the query engine (whose compilation is costly) as long as they
// meet only objects, arrays and null; anything for which the engine would
// report an error is left to the engine, so results never differ from it.
class SimplePath {
 public:
  static std::optional<SimplePath> Parse(std::string_view query);

  // Appends the results in the engine's order, at most `maxResults` (0: no
  // limit). Returns false, leaving `out` unchanged, when the query has to go
  // to the engine.
  bool Evaluate(const Value& input, size_t maxResults, std::vector<QueryResult>& out) const;

 private:
  struct Step {
    bool iterate = false;  // "[]"; otherwise a member name
    Value name;            // a jv string
  };
  std::vector<Step> steps_;
};

}  // namespace zorv::format::jsonutil
