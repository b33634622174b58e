#include "format/jsonutil/simple_path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "format/jsonutil/decode.h"

extern "C" {
#include <jq.h>
}

namespace zorv::format::jsonutil {
namespace {

// The results as compact JSON texts, errors as "error: <message>".
std::vector<std::string> dump(const std::vector<QueryResult>& results) {
  std::vector<std::string> out;
  for (const auto& r : results) {
    if (r.failed) {
      out.push_back("error: " + r.error);
      continue;
    }
    const Value text = Value::Adopt(jv_dump_string(r.value.Copy(), 0));
    out.emplace_back(StringBytes(text.Borrow()));
  }
  return out;
}

// The query compiled alone by the engine, without anything around it.
std::vector<std::string> byEngine(std::string_view query, const Value& input) {
  jq_state* jq = jq_init();
  jq_set_error_cb(
      jq, [](void*, jv message) { jv_free(message); }, nullptr);
  std::vector<QueryResult> results;
  EXPECT_TRUE(jq_compile(jq, std::string(query).c_str())) << query;
  jq_start(jq, input.Copy(), 0);
  while (true) {
    const jv r = jq_next(jq);
    if (jv_is_valid(r)) {
      results.emplace_back(Value::Adopt(r));
      continue;
    }
    if (jv_invalid_has_msg(jv_copy(r))) {
      const Value message = Value::Adopt(jv_invalid_get_msg(r));
      results.push_back(QueryResult::Error(std::string(StringBytes(message.Borrow()))));
    } else {
      jv_free(r);
    }
    break;
  }
  jq_teardown(&jq);
  return dump(results);
}

TEST(SimplePathTest, GivesTheEngineResultsOrLeavesTheQueryToIt) {
  const char* const bodies[] = {
      R"({"items":[{"name":"a","tags":["x","y"]},{"name":null},{}],"o":{"b":1,"a":2,"b":3}})",
      R"({"items":[{"name":"a"},5]})",
      R"({"items":null})",
      R"([[1,[2]],{"k":"v"}])",
      "null",
      "\"text\"",
  };
  const char* const queries[] = {
      ".",
      "",
      "  # nothing but a comment\n",
      ".items",
      ".items[]",
      ".items[].name",
      ".items[] | .name",
      ".items[] |.tags[]",
      ".o[]",
      ".o | .a",
      ".[]",
      ".[][]",
      ".missing.deeper",
      ". | . | .k",
      ".items[].name.x",
  };
  for (const char* body : bodies) {
    auto input = ParseJSON(body);
    ASSERT_TRUE(input.ok()) << body;
    for (const char* query : queries) {
      const auto path = SimplePath::Parse(query);
      ASSERT_TRUE(path.has_value()) << query;
      std::vector<QueryResult> results;
      const std::vector<std::string> engine = byEngine(query, *input);
      if (path->Evaluate(*input, 0, results)) {
        EXPECT_EQ(dump(results), engine) << query << " on " << body;
      } else {
        // Left to the engine only where the engine reports an error.
        ASSERT_FALSE(engine.empty()) << query << " on " << body;
        EXPECT_EQ(engine.back().rfind("error: ", 0), 0u) << query << " on " << body;
      }
    }
  }
}

TEST(SimplePathTest, OtherQueriesAreNotSimple) {
  for (const char* query :
       {"..",           ".a.",      ".a | ",  "| .a",           ".[]?",  ".a?",
        ".[0]",         ".[\"a\"]", ".\"a\"", ".a b",           ".a,.b", ".a # comment",
        "length",       ".1",       ".a-b",   ".[ ]",           "(.a)",  "$__loc__",
        ".e1",          ".E12",     ".a.e5",  ".items[] | .e0", ".a\r",  ".a\r\n| .b",
        "# note\r\n.a", "\r"}) {
    EXPECT_FALSE(SimplePath::Parse(query).has_value()) << query;
  }
}

}  // namespace
}  // namespace zorv::format::jsonutil
