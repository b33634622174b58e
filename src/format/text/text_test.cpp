#include "format/text/text.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/testing/trace_capture.h"

namespace zorv::format::text {
namespace {

// Parameters of a call: "subaccount" and "region" are set, "wait" is not.
ParameterReplacer callParameters() {
  return [](std::string_view text) {
    return ReplaceParameterValues(text, [](std::string_view name) -> std::optional<std::string> {
      static const std::map<std::string, std::string, std::less<>> values = {
          {"subaccount", "sa-1"}, {"region", "eu10 {subaccount}"}};
      if (name == "wait") return std::string(kUndefinedText);
      const auto it = values.find(name);
      if (it == values.end()) return std::nullopt;
      return it->second;
    });
  };
}

TEST(ReplacePlaceholdersTest, ParameterAndBodyPlaceholders) {
  const std::string body =
      R"({"id":"a1b2","count":2000000,"items":[1,2],"o":{"k":1},"tpl":"{RESPONSE.BODY.id}"})";
  struct Case {
    std::string_view tmpl;
    std::string_view text;
  } cases[] = {
      {"Subaccount {subaccount} has ID {RESPONSE.BODY.id}.", "Subaccount sa-1 has ID a1b2."},
      {"{RESPONSE.BODY.id}/{RESPONSE.BODY.id} {RESPONSE.BODY.count}", "a1b2/a1b2 2e+06"},
      {"wait={wait} other={other} {}", "wait=<undefined> other={other} {}"},
      {"region {region}", "region eu10 {subaccount}"},
      {"100%% done, {RESPONSE.BODY}", "100% done, {RESPONSE.BODY}"},
      {"{{RESPONSE.BODY.id}}", "{a1b2}"},
      {"{RESPONSE.BODY.items[]} {RESPONSE.BODY.missing}", "<null> <null>"},
      {"{RESPONSE.BODY.o} {RESPONSE.BODY.items | length}", "<complex value> 2"},
      {"{RESPONSE.BODY.tpl}", "{RESPONSE.BODY.id}"},
      {"{RESPONSE.BODY .id}", "a1b2"},
      {"unclosed {RESPONSE.BODY.id", "unclosed {RESPONSE.BODY.id"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReplacePlaceholders(c.tmpl, callParameters(), body), c.text) << c.tmpl;
  }
}

TEST(ReplacePlaceholdersTest, BodyThatIsNotJSON) {
  testsupport::TraceCapture trace;
  EXPECT_EQ(ReplacePlaceholders("Created {subaccount}.", callParameters(), "<html>"),
            "Created sa-1.");
  EXPECT_TRUE(trace.Lines().empty());  // not decoded without a body placeholder
  EXPECT_EQ(
      ReplacePlaceholders("ID {RESPONSE.BODY.id} of {subaccount}", callParameters(), "<html>"),
      "ID <null> of sa-1");
  EXPECT_EQ(trace.Lines(), std::vector<std::string>{
                               "Rendering failed due to invalid JSON: invalid character '<' at "
                               "offset 0"});
}

TEST(ReplacePlaceholdersTest, QueriesThatFailShowNullAndAreTraced) {
  testsupport::TraceCapture trace;
  EXPECT_EQ(ReplacePlaceholders("[{RESPONSE.BODYx}] [{RESPONSE.BODY.a.b}]", callParameters(),
                                R"({"a":5})"),
            "[<null>] [<null>]");
  EXPECT_EQ(trace.Lines(), (std::vector<std::string>{
                               "Query 'x' could not be parsed",
                               "Query '.a.b' failed with Cannot index number with string \"b\""}));
}

}  // namespace
}  // namespace zorv::format::text
