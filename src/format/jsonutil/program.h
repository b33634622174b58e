#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "format/jsonutil/result_text.h"
#include "format/jsonutil/value.h"

extern "C" {
#include <jq.h>
}

namespace zorv::format::jsonutil {

// One compiled jq program whose input is [branch, value]: it runs the query
// of the chosen branch on the value. Programs are compiled once per process
// and shared through a cache keyed by their text.
class Program {
 public:
  // The program for `text` (made by ProgramText), from the cache or compiled
  // now; nullptr when it does not compile (also remembered).
  static std::shared_ptr<Program> ForText(const std::string& text);

  // Runs one branch in a child process held to the engine budget
  // (RunIsolated) and appends its results, errors included, at most
  // `maxResults` (0: all). A query that goes over the budget or crashes the
  // engine ends with an error result; the program stays usable.
  void Run(int branch, const Value& input, size_t maxResults, std::vector<QueryResult>& out);

  explicit Program(jq_state* jq, std::string text) : jq_(jq), text_(std::move(text)) {}
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

 private:
  jq_state* jq_;
  std::string text_;
};

// The text of the program whose branch i runs queries[i], behind the
// definitions that keep known faults of the engine from hanging or aborting
// and with the process environment hidden from the queries.
std::string ProgramText(std::span<const std::string* const> queries);

// The text of a program for one query alone (any branch runs it).
std::string SingleProgramText(const std::string& query);

// The engine's messages for a query that does not compile, compiled on its
// own so that their line numbers are the query's (lines joined by line
// feeds); empty when it compiles alone. Nothing is run.
std::string CompileMessages(const std::string& query);

// Cache misses so far.
size_t CompiledProgramCount();

}  // namespace zorv::format::jsonutil
