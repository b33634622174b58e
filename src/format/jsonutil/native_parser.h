#pragma once

#include <string_view>
#include <vector>

#include "format/jsonutil/native_lexer.h"
#include "format/jsonutil/native_node.h"

namespace zorv::format::jsonutil::native {

// The tree of the tokens of `query` (as Lex gives them); nullptr for a text
// the engine may read otherwise than this parser would.
NodePtr Parse(std::string_view query, std::vector<Token> tokens);

}  // namespace zorv::format::jsonutil::native
