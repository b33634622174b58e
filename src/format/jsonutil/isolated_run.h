#pragma once

#include <cstddef>
#include <string>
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
  // All evaluations of one rendering together, from start to the last
  // result (see RenderingBudget): many queries that each stay within their
  // own limits cannot add up to hours.
  int renderingSeconds = 15;
  // Off only where the queries are known to be harmless (tests comparing
  // many results with the engine's): the engine then runs in this process.
  bool isolated = true;
};

// Replaces the budget (tests use small ones); returns the previous one.
EngineBudget SetEngineBudget(const EngineBudget& budget);

// The time that all evaluations of one rendering may take together,
// renderingSeconds of the budget, counted while the engine runs. While one is
// in force, each evaluation is held to what is left of it as well as to its
// own limits; once it is spent, no further evaluation starts and each gives
// an error that says so instead. A budget made while another is in force
// leaves the outer one in force. Where a worker is a new process of this
// program (Windows), the evaluations of the rendering share one, which
// compiles each program once; it ends with the budget.
class RenderingBudget {
 public:
  RenderingBudget();
  ~RenderingBudget();
  RenderingBudget(const RenderingBudget&) = delete;
  RenderingBudget& operator=(const RenderingBudget&) = delete;

 private:
  bool owner_ = false;
};

// Runs the compiled program `jq` on `input` in a child process held to the
// budget (and to the rendering's, when one is in force) and appends its results, errors of the
// engine included, at most `maxResults` (0: all). When the child goes over the budget, crashes or
// cannot be started, the results it gave before are followed by an error
// that says so. The engine state in this process is left untouched.
// `programText` is the text `jq` was compiled from: a worker that is a new
// process of this program (Windows) compiles it again.
void RunIsolated(jq_state* jq, const std::string& programText, const Value& input,
                 size_t maxResults, std::vector<QueryResult>& out);

// How many worker processes evaluations have started in this process; lets
// tests observe that the evaluations of a rendering share one where a worker
// is a new process of this program.
size_t EngineWorkerCount();

// The deepest result passed back from the child.
inline constexpr int kMaxResultDepth = 4096;

}  // namespace zorv::format::jsonutil
