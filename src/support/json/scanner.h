#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zorv::json {

enum class TokenKind {
  BeginObject,
  EndObject,
  BeginArray,
  EndArray,
  String,
  Number,
  True,
  False,
  Null
};

// One token of a JSON text. `text` is the token exactly as written (strings
// with their quotes and escapes); `key` marks a string that names a member.
struct Token {
  TokenKind kind = TokenKind::Null;
  std::string_view text;
  bool key = false;
};

// Reads the tokens of one JSON document and checks them against the grammar
// (RFC 8259; bytes of strings are not checked for UTF-8). Separators are
// consumed silently. Works with an explicit stack, so any nesting depth is
// read without recursion; `maxDepth` (0: no limit) bounds it where the
// consumer needs a bound.
class Scanner {
 public:
  explicit Scanner(std::string_view text, size_t maxDepth = 0);

  // The next token. Returns false at the end of the document (with Failed()
  // false) or on an error (Failed() true, Error() tells why). Leading white
  // space is skipped; after the document only white space may follow.
  bool Next(Token& token);

  bool Failed() const { return !error_.empty(); }
  // A short technical reason with the byte offset, such as
  // "invalid character 'x' at offset 3".
  const std::string& Error() const { return error_; }
  // Nesting depth after the last token (0 at top level).
  size_t Depth() const { return stack_.size(); }
  // After the end of the document: where the trailing white space begins.
  size_t EndOfDocument() const { return endOfDocument_; }

 private:
  enum class Expect { Value, ValueOrEnd, Key, KeyOrEnd, Colon, CommaOrEnd, Done };

  bool fail(std::string_view reason);
  bool failAtCurrent();
  void skipSpace();
  bool scanValue(Token& token);
  bool scanString(Token& token);
  bool scanNumber(Token& token);
  bool scanLiteral(Token& token, std::string_view word, TokenKind kind);
  bool open(Token& token, TokenKind kind, char container);
  bool close(Token& token);
  void afterValue();

  std::string_view s_;
  size_t pos_ = 0;
  size_t maxDepth_;
  std::vector<char> stack_;  // '{' or '['
  Expect expect_ = Expect::Value;
  std::string error_;
  size_t endOfDocument_ = 0;
};

// Appends the content of a JSON string token (quotes included, already
// checked by the scanner) with its escapes resolved; unpaired surrogates
// become U+FFFD.
void AppendUnescaped(std::string_view quoted, std::string& out);

// Whether a string token holds no escape sequence.
bool HasNoEscapes(std::string_view quoted);

}  // namespace zorv::json
