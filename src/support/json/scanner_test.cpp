#include "support/json/scanner.h"

#include <gtest/gtest.h>

#include <string>

namespace zorv::json {
namespace {

// Scans a whole document; returns the tokens joined by blanks (keys marked
// with a trailing colon) or "error: <reason>".
std::string scanAll(std::string_view text, size_t maxDepth = 0) {
  Scanner scanner(text, maxDepth);
  Token token;
  std::string out;
  while (scanner.Next(token)) {
    if (!out.empty()) out += ' ';
    out += token.text;
    if (token.key) out += ':';
  }
  if (scanner.Failed()) return "error: " + scanner.Error();
  return out;
}

TEST(ScannerTest, ValidDocumentsGiveTheirTokensAsWritten) {
  struct Case {
    std::string_view text;
    std::string_view tokens;
  } cases[] = {
      {R"({"b":1,"a":[true,false,null]})", R"({ "b": 1 "a": [ true false null ] })"},
      {" \t\r\n[ ]\n ", "[ ]"},
      {"{}", "{ }"},
      {R"("a\"b\\c\/\b\f\n\r\t\u00e9")", R"("a\"b\\c\/\b\f\n\r\t\u00e9")"},
      {"-0.5e+10", "-0.5e+10"},
      {"12345678901234567890123", "12345678901234567890123"},
      {"[0,1E5,-1.25e-3]", "[ 0 1E5 -1.25e-3 ]"},
      {"\"\xff\xfe raw bytes\"", "\"\xff\xfe raw bytes\""},
      {R"([[[]],{"a":{"b":{}}}])", R"([ [ [ ] ] { "a": { "b": { } } } ])"},
  };
  for (const auto& c : cases) EXPECT_EQ(scanAll(c.text), c.tokens) << c.text;
}

TEST(ScannerTest, InvalidDocumentsFailWithReasonAndOffset) {
  struct Case {
    std::string_view text;
    std::string_view error;
  } cases[] = {
      {"", "error: unexpected end of JSON input"},
      {"   ", "error: unexpected end of JSON input"},
      {"not json", "error: invalid character 'o' at offset 1"},
      {"{\"a\":1,}", "error: invalid character '}' at offset 7"},
      {"[1,]", "error: invalid character ']' at offset 3"},
      {"[1 2]", "error: invalid character '2' at offset 3"},
      {"{\"a\" 1}", "error: invalid character '1' at offset 5"},
      {"{1:2}", "error: invalid character '1' at offset 1"},
      {"[1", "error: unexpected end of JSON input"},
      {"1 2", "error: invalid character '2' at offset 2"},
      {"01", "error: invalid character '1' at offset 1"},
      {"+1", "error: invalid character '+' at offset 0"},
      {".5", "error: invalid character '.' at offset 0"},
      {"1.", "error: unexpected end of JSON input"},
      {"1e", "error: unexpected end of JSON input"},
      {"nan", "error: invalid character 'a' at offset 1"},
      {"NaN", "error: invalid character 'N' at offset 0"},
      {"tru", "error: unexpected end of JSON input"},
      {"\"a\nb\"", "error: invalid byte 0x0a at offset 2"},
      {"\"\\x\"", "error: invalid character 'x' at offset 2"},
      {"\"\\u12g4\"", "error: invalid character 'g' at offset 5"},
      {"\"open", "error: unexpected end of JSON input"},
      {"]", "error: invalid character ']' at offset 0"},
      {"[}", "error: invalid character '}' at offset 1"},
  };
  for (const auto& c : cases) EXPECT_EQ(scanAll(c.text), c.error) << c.text;
}

TEST(ScannerTest, DepthLimitIsEnforcedOnlyWhenSet) {
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  EXPECT_NE(scanAll(deep).rfind("error", 0), 0u);
  EXPECT_EQ(scanAll("[[[]]]", 3), "[ [ [ ] ] ]");
  EXPECT_EQ(scanAll("[[[[]]]]", 3), "error: nesting too deep at offset 3");
}

TEST(ScannerTest, UnescapingResolvesEscapesAndPairsSurrogates) {
  struct Case {
    std::string_view quoted;
    std::string_view text;
  } cases[] = {
      {R"("plain")", "plain"},
      {R"("a\"b\\c\/d")", "a\"b\\c/d"},
      {R"("\b\f\n\r\t")", "\b\f\n\r\t"},
      {R"("\u00e9\u20ac")", "\xc3\xa9\xe2\x82\xac"},
      {R"("\ud83d\ude00")", "\xf0\x9f\x98\x80"},
      {R"("\ud83dx")", "\xef\xbf\xbdx"},
      {R"("\ude00")", "\xef\xbf\xbd"},
      {R"("\ud83d\u0041")",
       "\xef\xbf\xbd"
       "A"},
      {R"("\u0000")", std::string_view("\0", 1)},
  };
  for (const auto& c : cases) {
    std::string out;
    AppendUnescaped(c.quoted, out);
    EXPECT_EQ(out, c.text) << c.quoted;
  }
  EXPECT_TRUE(HasNoEscapes(R"("plain")"));
  EXPECT_FALSE(HasNoEscapes(R"("a\nb")"));
}

}  // namespace
}  // namespace zorv::json
