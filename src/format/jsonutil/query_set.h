#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "format/jsonutil/native.h"
#include "format/jsonutil/result_text.h"
#include "format/jsonutil/simple_path.h"
#include "format/jsonutil/value.h"

namespace zorv::format::jsonutil {

class Program;

// The jq-language queries of one rendering. Compiling a program costs far
// more than running it, so the queries of a set are compiled together as one
// program with one branch per query, on first need, and the program is kept
// for the rest of the process (a set with the same queries reuses it).
// Queries made only of member names and iterations are answered without
// compiling anything (SimplePath), and so are the other common shapes
// (NativeQuery); the engine runs only what neither answers. Each query runs exactly as if it had
// been compiled alone; a query whose text could change how its neighbours are read (unbalanced
// brackets or quotes) is compiled on its own.
class QuerySet {
 public:
  explicit QuerySet(std::vector<std::string> queries);
  ~QuerySet();
  QuerySet(const QuerySet&) = delete;
  QuerySet& operator=(const QuerySet&) = delete;

  size_t Size() const { return queries_.size(); }
  const std::string& Query(size_t i) const { return queries_[i]; }

  // Runs query `i` on `input` and appends its results in order, errors
  // included, at most `maxResults` of them (0: all). Returns false when the
  // query does not parse.
  bool Run(size_t i, const Value& input, size_t maxResults, std::vector<QueryResult>& results);

  // Whether query `i` is of a shape answered without the engine (it may
  // still need the engine for some inputs).
  bool MayRunWithoutEngine(size_t i) const { return simple_[i] || native_[i]; }
  // Runs query `i` as Run does, without the engine: false, leaving
  // `results` unchanged, when the query needs the engine for this input.
  bool RunWithoutEngine(size_t i, const Value& input, size_t maxResults,
                        std::vector<QueryResult>& results);

 private:
  std::shared_ptr<Program> programFor(size_t i, int& branch);

  std::vector<std::string> queries_;
  std::vector<std::optional<SimplePath>> simple_;
  std::vector<std::optional<NativeQuery>> native_;
  // Shared parts of simple paths, for the input they were evaluated on.
  SimplePath::Memo memo_;
  Value memoInput_;
  std::vector<int> combinedBranch_;  // -1: compiled on its own
  std::string combinedText_;
  std::shared_ptr<Program> combined_;
  bool combinedFailed_ = false;
};

// Whether brackets, quotes and string interpolations of a query text are
// balanced, so that it can be put in parentheses next to other queries
// without changing how either is read.
bool IsSelfContained(std::string_view query);

// How many programs were compiled in this process (the compile cache's
// misses); lets tests observe that programs are reused.
size_t CompiledProgramCount();

}  // namespace zorv::format::jsonutil
