#include "format/jsonutil/filter.h"

#include <gtest/gtest.h>

#include <string>

namespace zorv::format::jsonutil {
namespace {

constexpr char kAnswer[] = R"({
  "items": [{"name": "a b", "n": 1, "big": 12345678901}, {"name": "c\tq", "n": 2.5, "big": null}],
  "ok": true
})";

TEST(FilterOutputTest, ResultsArePrintedAsJqRawOutput) {
  struct Case {
    std::string expression;
    std::string want;
  } cases[] = {
      // Answered without the engine (member paths, the common shapes) and by it.
      {".items[].name", "a b\nc\tq"},
      {".items[0].big", "12345678901"},
      {".ok", "true"},
      {".items[1].big", "null"},
      {".items | map(.n)", "[\n  1,\n  2.5\n]"},
      {"[.items[] | .n * 2]", "[\n  2,\n  5\n]"},
      {".items[0] | {name}", "{\n  \"name\": \"a b\"\n}"},
      {".items | length", "2"},
      {"\"\\(.items[0].n)-x\"", "1-x"},
      {"{}", "{}"},
      {".items[] | select(.n > 5)", ""},
      {"\"\"", ""},
  };
  for (const Case& c : cases) {
    usererr::Result<std::string> r = FilterOutput(kAnswer, c.expression);
    ASSERT_TRUE(r.ok()) << c.expression << ": " << r.error().Message();
    EXPECT_EQ(*r, c.want) << c.expression;
  }
}

TEST(FilterOutputTest, ProblemsAreUserErrorsWithTheEnginesMessage) {
  struct Case {
    std::string json;
    std::string expression;
    std::string inMessage;
  } cases[] = {
      {kAnswer, ".items[",
       "The expression of option '--jq' is not valid:\njq: error: syntax error"},
      {kAnswer, "nosuchfilter", "nosuchfilter/0 is not defined at <top-level>, line 1"},
      // Results before an error are not shown, the error is.
      {kAnswer, ".items[].name, error(\"boom\")", "The expression of option '--jq' failed: boom"},
      {kAnswer, ".ok | .x", "Cannot index boolean with string \"x\""},
      {"not json", ".", "The answer of this command is not JSON"},
      {"{\"a\":1} trailing", ".", "The answer of this command is not JSON"},
  };
  for (const Case& c : cases) {
    usererr::Result<std::string> r = FilterOutput(c.json, c.expression);
    ASSERT_FALSE(r.ok()) << c.expression << " gave " << *r;
    EXPECT_EQ(r.error().ExitCode(), usererr::ExitCode::Error);
    EXPECT_NE(r.error().Message().find(c.inMessage), std::string::npos)
        << c.expression << ": " << r.error().Message();
  }
}

}  // namespace
}  // namespace zorv::format::jsonutil
