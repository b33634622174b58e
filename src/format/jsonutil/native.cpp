#include "format/jsonutil/native.h"

#include <algorithm>
#include <utility>

#include "format/jsonutil/native_evaluator.h"
#include "format/jsonutil/native_lexer.h"
#include "format/jsonutil/native_parser.h"

namespace zorv::format::jsonutil {

std::optional<NativeQuery> NativeQuery::Parse(std::string_view query) {
  std::vector<native::Token> tokens;
  if (!native::Lex(query, tokens)) return std::nullopt;
  if (tokens.size() == 1) return std::nullopt;  // empty
  native::NodePtr root = native::Parse(query, std::move(tokens));
  if (root == nullptr) return std::nullopt;
  NativeQuery q;
  q.root_ = std::move(root);
  return q;
}

bool NativeQuery::Evaluate(const Value& input, size_t maxResults, std::vector<QueryResult>& out,
                           SimplePath::Memo* memo) const {
  std::vector<Value> values;
  if (!native::Evaluate(*root_, input, memo, values)) return false;
  const size_t n = maxResults == 0 ? values.size() : std::min(maxResults, values.size());
  for (size_t i = 0; i < n; ++i) out.emplace_back(std::move(values[i]));
  return true;
}

}  // namespace zorv::format::jsonutil
