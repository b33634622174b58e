// One rendering's queries that need the query engine, on Windows (under
// Wine): `shared` runs them as a rendering does (RenderingBudget: one worker
// process for all of them, each program compiled once in it), `separate`
// as evaluations outside a rendering, one worker process each (how every
// rendering ran them before). bench/windows/run.sh times the two side by
// side.
//   zorv_bench_rendering_queries shared|separate QUERIES
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "format/jsonutil/decode.h"
#include "format/jsonutil/isolated_run.h"
#include "format/jsonutil/jsonutil.h"

int main(int argc, char** argv) {
  using namespace zorv::format::jsonutil;
  if (argc != 3 ||
      (std::string_view(argv[1]) != "shared" && std::string_view(argv[1]) != "separate")) {
    std::fprintf(stderr, "usage: %s shared|separate QUERIES\n", argv[0]);
    return 2;
  }
  const bool shared = std::string_view(argv[1]) == "shared";
  const int count = std::atoi(argv[2]);
  // Queries the native evaluator leaves to the engine, like a table's
  // computed columns.
  std::vector<std::string> queries;
  for (int i = 0; i < count; ++i) {
    queries.push_back("reduce .items[] as $x (" + std::to_string(i) + "; . + $x.n)");
  }
  auto body = ParseJSON(R"({"items":[{"n":1},{"n":2},{"n":3}]})");
  if (!body.ok()) return 1;
  QuerySet set(queries);
  std::string shown;
  {
    std::optional<RenderingBudget> rendering;
    if (shared) rendering.emplace();
    for (size_t i = 0; i < set.Size(); ++i) shown += GetValueFromJSON(*body, set, i).text + " ";
  }
  // Every answer must be right, or the timing means nothing.
  std::string expected;
  for (int i = 0; i < count; ++i) expected += std::to_string(i + 6) + " ";
  if (shown != expected) {
    std::fprintf(stderr, "wrong answers: %s\n", shown.c_str());
    return 1;
  }
  return 0;
}
