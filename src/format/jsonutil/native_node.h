#pragma once

// The internals of NativeQuery (native.h), read in three steps: the lexer
// (native_lexer) splits the query into tokens, the parser (native_parser)
// builds the tree of nodes below, the evaluator (native_evaluator) runs the
// tree on a decoded value.

#include <memory>
#include <string>
#include <vector>

#include "format/jsonutil/value.h"

namespace zorv::format::jsonutil {

enum class NativeOp {
  Identity,
  RecurseAll,  // ..
  Literal,
  Index,    // kids[0][literal]
  Iterate,  // kids[0][]
  Try,      // kids[0]?
  Pipe,
  Comma,
  Alt,  // //
  And,
  Or,
  Compare,
  Arith,
  Array,
  Object,  // kids: key, value, key, value, ...
  If,      // kids: condition, then, else
  Call,    // name, kids: arguments
};

struct NativeNode {
  NativeOp op = NativeOp::Identity;
  std::string name;  // operator or function name
  Value literal;
  std::vector<std::shared_ptr<const NativeNode>> kids;
  // For a Try: its body holds a filter that catches errors itself; which of
  // the two catches an error raised after a result was given is left to the
  // engine.
  bool nestedCatch = false;
  bool catches = false;   // this node or one below catches errors
  bool optional = false;  // Index, Iterate: a target it cannot take gives nothing
  std::string memoKey;    // for the top-level pipe: the text before the pipe
};

namespace native {

using NodePtr = std::shared_ptr<const NativeNode>;

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace native
}  // namespace zorv::format::jsonutil
