#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "format/jsonutil/result_text.h"
#include "format/jsonutil/value.h"

namespace zorv::format::jsonutil {

// A query made only of member names, iterations and pipes, such as
// ".items[]", ".a.b", "." or ".items[] | .name" (or an empty text, which is
// the identity too). Such queries are answered
// without the query engine (whose compilation is costly) as long as they
// meet only objects, arrays and null; anything for which the engine would
// report an error is left to the engine, so results never differ from it.
class SimplePath {
 public:
  // Results of the part of a path before a pipe, by that part (".items[]"),
  // for one input: queries that share the part (the columns of a table)
  // evaluate it once.
  using Memo = std::map<std::string, std::shared_ptr<const std::vector<Value>>, std::less<>>;

  static std::optional<SimplePath> Parse(std::string_view query);

  // "." and the empty query: the input itself, never left to the engine.
  bool IsIdentity() const { return steps_.empty(); }

  // The member names of a path made of member names and one iteration at
  // its end (".value[]", ".data.items[]", ".[]"); nothing for other paths.
  std::optional<std::vector<std::string_view>> MembersThenIteration() const;

  // Appends the results in the engine's order, at most `maxResults` (0: no
  // limit). Returns false, leaving `out` unchanged, when the query has to go
  // to the engine. `memo` (optional) must belong to this input.
  bool Evaluate(const Value& input, size_t maxResults, std::vector<QueryResult>& out,
                Memo* memo = nullptr) const;

 private:
  struct Step {
    bool iterate = false;  // "[]"; otherwise a member name
    Value name;            // a jv string
    std::string prefix;    // the steps up to here, when a pipe follows this step
  };
  std::vector<Step> steps_;
};

}  // namespace zorv::format::jsonutil
