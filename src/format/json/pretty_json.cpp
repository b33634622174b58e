#include "format/json/pretty_json.h"

#include <vector>

#include "support/json/scanner.h"
#include "support/logger/logger.h"

namespace zorv::format::json {
namespace {

using zorv::json::Scanner;
using zorv::json::Token;
using zorv::json::TokenKind;

void newline(std::string& out, size_t depth) {
  out.push_back('\n');
  out.append(2 * depth, ' ');
}

bool opens(TokenKind kind) {
  return kind == TokenKind::BeginObject || kind == TokenKind::BeginArray;
}
bool closes(TokenKind kind) { return kind == TokenKind::EndObject || kind == TokenKind::EndArray; }

}  // namespace

usererr::Result<std::string> AsPrettyJSON(std::string_view bytes) {
  Scanner scanner(bytes, kMaxPrettyDepth);
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 2);
  // Per open container: how many members or items were written so far.
  std::vector<size_t> counts;
  bool afterKey = false;
  Token token;
  while (scanner.Next(token)) {
    if (closes(token.kind)) {
      const size_t count = counts.back();
      counts.pop_back();
      if (count > 0) newline(out, counts.size());
      out.append(token.text);
      continue;
    }
    if (afterKey) {
      afterKey = false;  // the value of a member follows its key on the same line
    } else if (!counts.empty()) {
      if (counts.back()++ > 0) out.push_back(',');
      newline(out, counts.size());
    }
    out.append(token.text);
    if (token.key) {
      out.append(": ");
      afterKey = true;
    } else if (opens(token.kind)) {
      counts.push_back(0);
    }
  }
  if (scanner.Failed()) {
    logger::Logf(localize::JsonErrorInvalidJson, scanner.Error());
    return usererr::Error::Technical(scanner.Error());
  }
  out.append(bytes.substr(scanner.EndOfDocument()));
  return out;
}

}  // namespace zorv::format::json
