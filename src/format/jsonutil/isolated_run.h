#pragma once

#include <cstddef>
#include <vector>

#include "format/jsonutil/result_text.h"
#include "format/jsonutil/value.h"

extern "C" {
#include <jq.h>
}

namespace zorv::format::jsonutil {

// What one evaluation by the query engine may use. The engine has no limits
// of its own: a query from the server can loop forever, ask for gigabytes,
// recurse until the stack overflows or fail an internal check.
struct EngineBudget {
  int cpuSeconds = 5;    // processor time
  int wallSeconds = 15;  // from start to the last result
  size_t memoryMiB = 1024;
  size_t outputMiB = 64;  // encoded results
  // Off only where the queries are known to be harmless (tests comparing
  // many results with the engine's): the engine then runs in this process.
  bool isolated = true;
};

// Replaces the budget (tests use small ones); returns the previous one.
EngineBudget SetEngineBudget(const EngineBudget& budget);

// Runs the compiled program `jq` on `input` in a child process held to the
// budget and appends its results, errors of the engine included, at most
// `maxResults` (0: all). When the child goes over the budget, crashes or
// cannot be started, the results it gave before are followed by an error
// that says so. The engine state in this process is left untouched.
void RunIsolated(jq_state* jq, const Value& input, size_t maxResults,
                 std::vector<QueryResult>& out);

// The deepest result passed back from the child.
inline constexpr int kMaxResultDepth = 4096;

}  // namespace zorv::format::jsonutil
