#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zorv::format::jsonutil::native {

enum class Tok {
  End,
  Dot,
  DotDot,
  Field,
  Ident,
  Number,
  StrStart,
  StrText,
  InterpStart,
  InterpEnd,
  StrEnd,
  Punct,
};

struct Token {
  Tok kind = Tok::End;
  std::string text;  // field or identifier name, string text, punctuation
  double number = 0;
  size_t begin = 0;  // position in the query
  size_t end = 0;
};

// Splits a query into tokens, the last of kind End; false for everything
// outside the accepted part of the language (variables, formats,
// assignments, ";", "%", ...).
bool Lex(std::string_view query, std::vector<Token>& out);

}  // namespace zorv::format::jsonutil::native
