#include "format/jsonutil/query_set.h"

#include "format/jsonutil/program.h"

namespace zorv::format::jsonutil {

bool IsSelfContained(std::string_view q) {
  // Open brackets, '"' for an open string and 'I' for an interpolation
  // "\(...)" inside a string.
  std::vector<char> open;
  size_t i = 0;
  while (i < q.size()) {
    const char c = q[i];
    if (!open.empty() && open.back() == '"') {
      if (c == '\\') {
        if (i + 1 < q.size() && q[i + 1] == '(') open.push_back('I');
        i += 2;
        continue;
      }
      if (c == '"') open.pop_back();
      ++i;
      continue;
    }
    switch (c) {
      case '"':
      case '(':
      case '[':
      case '{':
        open.push_back(c);
        break;
      case '#':  // a comment, to the end of the line
        while (i < q.size() && q[i] != '\n') ++i;
        continue;
      case ')':
        if (open.empty() || (open.back() != '(' && open.back() != 'I')) return false;
        open.pop_back();
        break;
      case ']':
        if (open.empty() || open.back() != '[') return false;
        open.pop_back();
        break;
      case '}':
        if (open.empty() || open.back() != '{') return false;
        open.pop_back();
        break;
      default:
        break;
    }
    ++i;
  }
  return open.empty();
}

QuerySet::QuerySet(std::vector<std::string> queries) : queries_(std::move(queries)) {
  std::vector<const std::string*> combined;
  for (const std::string& q : queries_) {
    simple_.push_back(SimplePath::Parse(q));
    native_.push_back(simple_.back() ? std::nullopt : NativeQuery::Parse(q));
    // The identity is answered without the engine, always.
    const bool identity = simple_.back() && simple_.back()->IsIdentity();
    if (!identity && IsSelfContained(q)) {
      combinedBranch_.push_back(static_cast<int>(combined.size()));
      combined.push_back(&q);
    } else {
      combinedBranch_.push_back(-1);
    }
  }
  if (!combined.empty()) combinedText_ = ProgramText(combined);
}

QuerySet::~QuerySet() = default;

std::shared_ptr<Program> QuerySet::programFor(size_t i, int& branch) {
  if (combinedBranch_[i] >= 0 && !combinedFailed_) {
    if (combined_ == nullptr) combined_ = Program::ForText(combinedText_);
    if (combined_ != nullptr) {
      branch = combinedBranch_[i];
      return combined_;
    }
    // One of the queries does not parse: each is compiled on its own.
    combinedFailed_ = true;
  }
  branch = 0;
  return Program::ForText(SingleProgramText(queries_[i]));
}

bool QuerySet::RunWithoutEngine(size_t i, const Value& input, size_t maxResults,
                                std::vector<QueryResult>& results) {
  if (!MayRunWithoutEngine(i)) return false;
  if (!jv_identical(memoInput_.Copy(), input.Copy())) {
    memo_.clear();
    memoInput_ = input;
  }
  if (simple_[i] && simple_[i]->Evaluate(input, maxResults, results, &memo_)) return true;
  return native_[i] && native_[i]->Evaluate(input, maxResults, results, &memo_);
}

bool QuerySet::Run(size_t i, const Value& input, size_t maxResults,
                   std::vector<QueryResult>& results) {
  if (RunWithoutEngine(i, input, maxResults, results)) return true;
  int branch = 0;
  const std::shared_ptr<Program> program = programFor(i, branch);
  if (program == nullptr) return false;
  program->Run(branch, input, maxResults, results);
  return true;
}

}  // namespace zorv::format::jsonutil
