#include "format/object/object.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/testing/trace_capture.h"

namespace zorv::format::object {
namespace {

std::string listing(std::string_view body, std::vector<Property> properties = {},
                    bool hideNull = false) {
  auto out = WriteOutputAsObject(body, properties, hideNull);
  EXPECT_TRUE(out.ok()) << body;
  return out.ok() ? *out : "";
}

TEST(WriteOutputAsObjectTest, WithoutPropertiesListsMembersAndItems) {
  struct Case {
    std::string_view body;
    std::string_view text;
  } cases[] = {
      {R"({"b":1,"a":"x","c":null})", "a: x\nb: 1\nc: <null>"},
      {R"({"b":1,"B":2,"\u00e9":3,"a":4})", "B: 2\na: 4\nb: 1\n\xc3\xa9: 3"},
      {R"([{"y":2,"x":1000000},{"x":"s","y":true}])", "- x: 1e+06\n  y: 2\n- x: s\n  y: true"},
      {R"({"tags":["a","b"],"n":0.5})", "n: 0.5\ntags:\n- a\n- b"},
      {R"({"o":{"b":2,"a":{"z":false}}})", "o:\n  a:\n    z: false\n  b: 2"},
      {R"([1,[2,[3]],null,"t"])", "- 1\n  - 2\n    - 3\n- <null>\n- t"},
      {R"([{"a":{"k":1},"b":[1,[2]],"c":null}])",
       "- a:\n    k: 1\n  b:\n  - 1\n    - 2\n  c: <null>"},
      {R"({"e":{},"l":[],"x":[{}]})", "e:\nl:\nx:"},
      {R"({"text":"two\nlines"})", "text: two\nlines"},
      {"{}", ""},
      {"[]", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(listing(c.body), c.text) << c.body;
}

TEST(WriteOutputAsObjectTest, WithoutPropertiesFailsForScalarsAndInvalidJSON) {
  struct Case {
    std::string_view body;
    std::string_view trace;
  } cases[] = {
      {"42", "Object rendering failed due to invalid JSON: neither object nor array provided"},
      {"\"text\"",
       "Object rendering failed due to invalid JSON: neither object nor array provided"},
      {"not json",
       "Object rendering failed due to invalid JSON: invalid character 'o' at offset 1"},
      {"", "Object rendering failed due to invalid JSON: unexpected end of JSON input"},
  };
  for (const auto& c : cases) {
    testsupport::TraceCapture trace;
    EXPECT_FALSE(WriteOutputAsObject(c.body, {}, false).ok()) << c.body;
    EXPECT_EQ(trace.Lines(), std::vector<std::string>{std::string(c.trace)}) << c.body;
  }
}

TEST(WriteOutputAsObjectTest, PropertiesGiveOneLineEachWithNestedListings) {
  const std::string body =
      R"({"name":"sub","count":1234567,"labels":{"env":["dev","eu"],"a":1},
          "users":[{"id":1},{"id":2}],"gone":null,"empty":{}})";
  const std::vector<Property> properties = {
      {"Name", ".name"},       {"Count", ".count"},   {"Labels", ".labels"},
      {"Users", ".users"},     {"Gone", ".gone"},     {"Missing", ".nothing"},
      {"Several", ".users[]"}, {"Broken", ".name.x"}, {"Empty", ".empty"}};
  EXPECT_EQ(listing(body, properties),
            "Name: sub\n"
            "Count: 1.234567e+06\n"
            "Labels: \n"
            "  a: 1\n"
            "  env:\n"
            "  - dev\n"
            "  - eu\n"
            "Users: \n"
            "  - id: 1\n"
            "  - id: 2\n"
            "Gone: <null>\n"
            "Missing: <null>\n"
            "Several: <null>\n"
            "Broken: <null>\n"
            "Empty: \n");
  // Hidden: JSON null and no single result; a failed query still shows.
  EXPECT_EQ(listing(body, properties, true),
            "Name: sub\n"
            "Count: 1.234567e+06\n"
            "Labels: \n"
            "  a: 1\n"
            "  env:\n"
            "  - dev\n"
            "  - eu\n"
            "Users: \n"
            "  - id: 1\n"
            "  - id: 2\n"
            "Broken: <null>\n"
            "Empty: \n");
}

TEST(WriteOutputAsObjectTest, PropertiesOverAListBodyOrInvalidBodyFail) {
  testsupport::TraceCapture trace;
  const std::vector<Property> properties = {{"A", ".a"}};
  EXPECT_FALSE(WriteOutputAsObject("[{\"a\":1}]", properties, false).ok());
  EXPECT_EQ(trace.Lines(), std::vector<std::string>{"JSON Array cannot be rendered as 'object' "
                                                    "when rendering properties are used"});
  trace.Clear();
  EXPECT_FALSE(WriteOutputAsObject("{oops", properties, false).ok());
  EXPECT_EQ(trace.Lines(), std::vector<std::string>{
                               "Rendering failed due to invalid JSON: invalid character 'o' at "
                               "offset 1"});
  // A scalar body is fine with properties.
  EXPECT_EQ(listing("7", {{"Value", "."}, {"Double", ". * 2"}}), "Value: 7\nDouble: 14");
}

}  // namespace
}  // namespace zorv::format::object
