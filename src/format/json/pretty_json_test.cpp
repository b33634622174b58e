#include "format/json/pretty_json.h"

#include <gtest/gtest.h>

#include <string>

#include "support/testing/trace_capture.h"

namespace zorv::format::json {
namespace {

TEST(AsPrettyJSONTest, RelaysOutTokensKeepingOrderNumbersAndStrings) {
  struct Case {
    std::string_view in;
    std::string_view out;
  } cases[] = {
      {R"({"z":1,"a":2})", "{\n  \"z\": 1,\n  \"a\": 2\n}"},
      {R"({"id":12345678901234567890123,"f":1.50,"e":1E+06,"n":-0.0})",
       "{\n  \"id\": 12345678901234567890123,\n  \"f\": 1.50,\n  \"e\": 1E+06,\n  \"n\": -0.0\n}"},
      {R"({"s":"a\u00e9\n\"q\"\/","u":"é"})",
       "{\n  \"s\": \"a\\u00e9\\n\\\"q\\\"\\/\",\n  \"u\": \"é\"\n}"},
      {R"({"a":{},"b":[],"c":[{}]})", "{\n  \"a\": {},\n  \"b\": [],\n  \"c\": [\n    {}\n  ]\n}"},
      {"[1,[2,[3]]]", "[\n  1,\n  [\n    2,\n    [\n      3\n    ]\n  ]\n]"},
      {"{}", "{}"},
      {"[]", "[]"},
      {"  \n\t 42", "42"},
      {"\"text\"", "\"text\""},
      {"null", "null"},
      {" {\"a\" : [ true , false ] } \n\n", "{\n  \"a\": [\n    true,\n    false\n  ]\n} \n\n"},
      {"{\"dup\":1,\"dup\":2}", "{\n  \"dup\": 1,\n  \"dup\": 2\n}"},
  };
  for (const auto& c : cases) {
    const auto result = AsPrettyJSON(c.in);
    ASSERT_TRUE(result.ok()) << c.in;
    EXPECT_EQ(*result, c.out) << c.in;
  }
}

TEST(AsPrettyJSONTest, InvalidJSONFailsWithTraceLine) {
  testsupport::TraceCapture trace;
  const auto result = AsPrettyJSON("{\"a\":1,}");
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().Message(), "invalid character '}' at offset 7");
  ASSERT_EQ(trace.Lines().size(), 1u);
  EXPECT_EQ(trace.Lines()[0],
            "JSON rendering failed due to invalid JSON: invalid character '}' at offset 7");
  for (std::string_view bad : {"", "plain text", "{\"a\":1} trailing", "[1,2", "nan"}) {
    EXPECT_FALSE(AsPrettyJSON(bad).ok()) << bad;
  }
}

TEST(AsPrettyJSONTest, NestingIsLimitedTo512Levels) {
  // The layout grows with depth times tokens; the limit keeps hostile
  // bodies from multiplying into gigabytes.
  auto nested = [](size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  EXPECT_TRUE(AsPrettyJSON(nested(kMaxPrettyDepth)).ok());
  testsupport::TraceCapture trace;
  const auto result = AsPrettyJSON(nested(kMaxPrettyDepth + 1));
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().Message(), "nesting too deep at offset 512");
}

}  // namespace
}  // namespace zorv::format::json
