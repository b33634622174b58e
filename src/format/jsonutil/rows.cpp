#include "format/jsonutil/rows.h"

#include <string>
#include <vector>

#include "format/jsonutil/decode.h"
#include "support/json/scanner.h"

namespace zorv::format::jsonutil {
namespace {

using zorv::json::Scanner;
using zorv::json::Token;
using zorv::json::TokenKind;

// Whether a key token names `name`.
bool keyIs(std::string_view quoted, std::string_view name, std::string& scratch) {
  if (zorv::json::HasNoEscapes(quoted)) {
    return quoted.size() == name.size() + 2 && quoted.substr(1, name.size()) == name;
  }
  scratch.clear();
  zorv::json::AppendUnescaped(quoted, scratch);
  return scratch == name;
}

}  // namespace

bool ForEachRow(std::string_view body, const SimplePath& rows,
                const std::function<bool(const Value&)>& row) {
  const auto names = rows.MembersThenIteration();
  if (!names) return false;
  // Depth d (1-based scanner depth) holds the object reached by d-1 names,
  // or the list at depth names->size()+1. `onPath` is how many levels the
  // walk is on the path; `found[d]` whether the object at depth d named its
  // member already (a second one would replace it).
  const size_t listDepth = names->size() + 1;
  std::vector<bool> found(listDepth + 1, false);
  size_t onPath = 0;
  bool listDone = false;
  bool nextIsOnPath = true;  // the next value is the root or a path member
  Scanner scanner(body, kMaxDecodeDepth);
  ValueBuilder builder;
  bool inRow = false;
  std::string scratch;
  Token token;
  while (scanner.Next(token)) {
    if (inRow) {
      if (builder.Add(token)) {
        inRow = false;
        if (!row(builder.Take())) return false;
      }
      continue;
    }
    const size_t depth = scanner.Depth();  // after this token
    if (nextIsOnPath) {
      nextIsOnPath = false;
      const bool wantList = onPath + 1 == listDepth;
      if (token.kind != (wantList ? TokenKind::BeginArray : TokenKind::BeginObject)) return false;
      onPath = depth;
      continue;
    }
    // Inside the list: each item is a row.
    if (onPath == listDepth && depth >= listDepth) {
      if (builder.Add(token)) {
        if (!row(builder.Take())) return false;
      } else {
        inRow = true;
      }
      continue;
    }
    if (token.key && depth == onPath && onPath < listDepth) {
      if (keyIs(token.text, (*names)[onPath - 1], scratch)) {
        if (found[onPath]) return false;
        found[onPath] = true;
        nextIsOnPath = true;
      }
      continue;
    }
    // A container on the path closes.
    if ((token.kind == TokenKind::EndObject || token.kind == TokenKind::EndArray) &&
        depth + 1 == onPath) {
      if (onPath == listDepth) {
        listDone = true;
      } else if (!found[onPath]) {
        return false;  // the member is missing: the path meets null
      }
      onPath = depth;
    }
  }
  return !scanner.Failed() && listDone;
}

}  // namespace zorv::format::jsonutil
