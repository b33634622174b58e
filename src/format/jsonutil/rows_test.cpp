#include "format/jsonutil/rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "format/jsonutil/decode.h"
#include "format/jsonutil/query_set.h"

namespace zorv::format::jsonutil {
namespace {

std::string dump(const Value& v) {
  const Value text = Value::Adopt(jv_dump_string(v.Copy(), 0));
  return std::string(StringBytes(text.Borrow()));
}

TEST(ForEachRowTest, HandsOverTheQueryResultsOrRefuses) {
  struct Case {
    std::string body;
    std::string rows;
    bool streamed;
  } cases[] = {
      {R"({"value":[{"a":1},2,"x",null,[1,{"b":[]}],true,1.5e3]})", ".value[]", true},
      {R"( [1,{"b":[2]}] )", ".[]", true},
      {R"({"value":[]})", ".value[]", true},
      {R"({"value":[1]})", ".value | .[]", true},
      // Members of the same name elsewhere are not on the path.
      {R"({"data":{"skip":{"items":[9]},"items":[1,2],"z":{"items":0}},"items":[3]})",
       ".data.items[]", true},
      {R"({"other":{"value":[5]},"value":["\u00e9\ud83d\ude00\"x"],"after":[[{}]]})", ".value[]",
       true},
      {R"({"v\u0061lue":[1]})", ".value[]", true},
      // A second member of the name replaces the first.
      {R"({"value":[1],"value":[2]})", ".value[]", false},
      {R"({"v\u0061lue":[1],"value":[2]})", ".value[]", false},
      {R"({"a":{"items":[1]},"a":{"items":[2]}})", ".a.items[]", false},
      // The path meets null, a scalar or an object to iterate.
      {R"({"other":1})", ".value[]", false},
      {R"({"value":null})", ".value[]", false},
      {R"({"value":{"a":1,"b":2}})", ".value[]", false},
      {R"({"a":5})", ".a.items[]", false},
      {R"({"value":[1,2]})", ".[]", false},
      {R"([1,2])", ".value[]", false},
      {R"("text")", ".[]", false},
      // Not valid JSON, also after the list.
      {R"({"value":[1,2]} x)", ".value[]", false},
      {R"({"value":[1,2],)", ".value[]", false},
      {R"({"value":[1,2])", ".value[]", false},
      // Not a path of names ending in one iteration.
      {R"({"value":[1]})", ".value", false},
      {R"({"value":[{"a":1}]})", ".value[].a", false},
      {R"([[1]])", ".[][]", false},
      {R"({"value":[1]})", ".", false},
  };
  for (const Case& c : cases) {
    const auto path = SimplePath::Parse(c.rows);
    ASSERT_TRUE(path) << c.rows;
    std::vector<std::string> streamed;
    const bool ok = ForEachRow(c.body, *path, [&](const Value& row) {
      streamed.push_back(dump(row));
      return true;
    });
    ASSERT_EQ(ok, c.streamed) << c.body << " " << c.rows;
    if (!ok) continue;
    // The same values as the query on the whole decoded body.
    auto whole = ParseJSON(c.body);
    ASSERT_TRUE(whole.ok());
    QuerySet set({c.rows});
    std::vector<QueryResult> results;
    ASSERT_TRUE(set.Run(0, *whole, 0, results));
    std::vector<std::string> expected;
    for (const QueryResult& r : results) {
      ASSERT_FALSE(r.failed);
      expected.push_back(dump(r.value));
    }
    EXPECT_EQ(streamed, expected) << c.body;
  }
}

TEST(ForEachRowTest, StopsWhenTheRowSaysSo) {
  const auto path = SimplePath::Parse(".[]");
  ASSERT_TRUE(path);
  int seen = 0;
  EXPECT_FALSE(ForEachRow("[1,2,3]", *path, [&](const Value&) { return ++seen < 2; }));
  EXPECT_EQ(seen, 2);
}

}  // namespace
}  // namespace zorv::format::jsonutil
