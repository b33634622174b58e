#include "clientcommands/target/target.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clientcommands/target/hierarchy_decode.h"

namespace zorv::clientcommands {
namespace {

using configuration::Favorites;

TEST(MergeFavorites, ReplacesRemovesOrAppendsTheEntryOfTheServer) {
  const Favorites other{"https://other", std::vector<std::string>{"o"}};
  const Favorites mine{"https://mine", std::vector<std::string>{"a"}};
  const Favorites chosen{"https://mine", std::vector<std::string>{"b", "c"}};
  const Favorites none{"https://mine", std::vector<std::string>{}};
  struct Case {
    std::vector<Favorites> stored;
    Favorites chosen;
    std::vector<Favorites> merged;
  };
  const std::vector<Case> cases = {
      {{other, mine}, chosen, {other, chosen}},
      {{other, mine}, none, {other}},
      {{other}, chosen, {other, chosen}},
      {{other}, none, {other}},
      // Only the first entry of the server is replaced.
      {{mine, other, mine}, chosen, {chosen, other, mine}},
  };
  for (const Case& c : cases) EXPECT_EQ(MergeFavorites(c.stored, c.chosen), c.merged);
}

TEST(DecodeTargetAnswers, MalformedBodiesAreErrors) {
  EXPECT_FALSE(DecodeGlobalAccountList("{}").ok());
  EXPECT_FALSE(DecodeGlobalAccountList("[1]").ok());
  EXPECT_FALSE(DecodeGlobalAccountList("[").ok());
  EXPECT_TRUE(DecodeGlobalAccountList("null").ok());
  EXPECT_FALSE(DecodeNodeHierarchy(R"({"children": {"a": 1}})").ok());
  EXPECT_FALSE(DecodeNodeHierarchyList(R"({"guid": "g"})").ok());
  EXPECT_FALSE(DecodeNodeHierarchy(R"({"guid": 5})").ok());
  EXPECT_FALSE(DecodeNodeHierarchy(R"({"childHierarchyMissing": "yes"})").ok());
  EXPECT_FALSE(DecodeNodeHierarchy(R"({"directoryFeatures": [1]})").ok());
  // A null answer is an empty node; nothing may follow it.
  EXPECT_TRUE(DecodeNodeHierarchy("null").ok());
  EXPECT_FALSE(DecodeNodeHierarchy("null x").ok());
  auto node = DecodeNodeHierarchy(
      R"({"Guid": "g", "SUBDOMAIN": "s", "displayname": null, "other": [1, {}],
          "directoryFeatures": ["A"], "childHierarchyMissing": true, "subaccounts": null})");
  ASSERT_TRUE(node.ok());
  EXPECT_EQ(node->GUID, "g");
  EXPECT_EQ(node->Subdomain, "s");
  EXPECT_EQ(node->DirectoryFeatures, (std::vector<std::string>{"A"}));
  EXPECT_TRUE(node->ChildHierarchyMissing);
  auto list = DecodeNodeHierarchyList(
      R"([{"GUID": "g", "displayName": "G", "children": [{"guid": "d", "subaccounts": [{"guid": "s"}]}]}])");
  ASSERT_TRUE(list.ok());
  EXPECT_EQ(list->at(0).Children.at(0).Subaccounts.at(0).GUID, "s");
}

// The place of a value of the wrong kind is named in full; text after the
// answer or an answer cut short is no answer.
TEST(DecodeTargetAnswers, ErrorsNameThePlaceAndTheWholeTextIsOneValue) {
  auto wrong = DecodeNodeHierarchyList(R"([{"guid": "a"}, {"children": [{"GUID": 5}]}])");
  ASSERT_FALSE(wrong.ok());
  EXPECT_EQ(wrong.error().Message(), "json: cannot read [1].Children[0].GUID: expected string");
  auto features = DecodeNodeHierarchy(R"({"children": [{"directoryFeatures": [true]}]})");
  ASSERT_FALSE(features.ok());
  EXPECT_EQ(features.error().Message(),
            "json: cannot read Children[0].DirectoryFeatures: expected string");
  for (const char* broken : {R"([{"guid": "g"}] [])", R"([{"guid": "g"})", R"([{"guid": "g",]})",
                             R"({"guid": "g"} x)"}) {
    EXPECT_FALSE(DecodeNodeHierarchyList(broken).ok()) << broken;
    EXPECT_FALSE(DecodeNodeHierarchy(broken).ok()) << broken;
  }
  EXPECT_TRUE(DecodeNodeHierarchyList("null")->empty());
}

// The answer is read in one pass over its text: escapes in names and
// values are resolved, values of other keys are stepped over whatever they
// hold, and a text that is not JSON is refused wherever the fault lies.
TEST(DecodeTargetAnswers, EscapesAndSkippedValuesAreReadAsJSON) {
  struct Case {
    const char* text;
    const char* guid;  // nullptr: refused
    const char* name;
  };
  const std::vector<Case> cases = {
      {R"({"g\u0055ID": "a\"b", "displayName": "\u00e9\ud83d\ude00\n\/\\"})", "a\"b",
       "\u00e9\U0001F600\n/\\"},
      {R"({"other": {"x": ["]", "}\"", [], {}, -1.5e+3, 0, true, false, null]}, "guid": "g"})", "g",
       ""},
      {"{\"guid\":\"g\",\"other\":\"\\\\\"}", "g", ""},
      {" \n\t{ \"guid\" : \"g\" } \r\n", "g", ""},
      // Long strings are searched many bytes at a time.
      {R"({"guid": "0123456789abcdef0123\"456789", "displayName": "0123456789abcdefXYZ\\"})",
       "0123456789abcdef0123\"456789", "0123456789abcdefXYZ\\"},
      {R"({"guid": "0123456789abcdef0123456789)", nullptr, nullptr},
      {R"({"guid": "0123456789abcdef0123456789\)", nullptr, nullptr},
      {R"({"guid": "g", "other": 01})", nullptr, nullptr},
      {R"({"guid": "g", "other": 1.})", nullptr, nullptr},
      {R"({"guid": "g", "other": -})", nullptr, nullptr},
      {R"({"guid": "g", "other": tru})", nullptr, nullptr},
      {R"({"guid": "g", "other": nullx})", nullptr, nullptr},
      {R"({"guid": "g", "other": [1 2]})", nullptr, nullptr},
      {R"({"guid": "g", "other": {"a" 1}})", nullptr, nullptr},
      {R"({"guid": "g", "other": {1: 1}})", nullptr, nullptr},
      {R"({"guid": "\x"})", nullptr, nullptr},
      {R"({"guid": "\u12"})", nullptr, nullptr},
      {R"({"guid": "\ud83d"})", nullptr, nullptr},
      {R"({"guid": "\ude00"})", nullptr, nullptr},
      {R"({"guid": "g)", nullptr, nullptr},
      {"{\"guid\": \"\xff\"}", nullptr, nullptr},
      {"", nullptr, nullptr},
      {"{", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    auto node = DecodeNodeHierarchy(c.text);
    if (c.guid == nullptr) {
      EXPECT_FALSE(node.ok()) << c.text;
      continue;
    }
    ASSERT_TRUE(node.ok()) << c.text << ": " << node.error().Message();
    EXPECT_EQ(node->GUID, c.guid) << c.text;
    EXPECT_EQ(node->DisplayName, c.name) << c.text;
  }
}

TEST(DecodeTargetAnswers, NestingIsBounded) {
  const auto nested = [](int levels) {
    std::string text;
    for (int i = 0; i < levels; ++i) text += R"({"guid": "g", "children": [)";
    text += "{}";
    for (int i = 0; i < levels; ++i) text += "]}";
    return text;
  };
  EXPECT_TRUE(DecodeNodeHierarchy(nested(kMaxHierarchyDepth - 1)).ok());
  EXPECT_FALSE(DecodeNodeHierarchy(nested(kMaxHierarchyDepth + 1)).ok());
  EXPECT_FALSE(DecodeNodeHierarchy(nested(10000)).ok());
  // Values that are stepped over are bounded too.
  const std::string deep(100000, '[');
  EXPECT_FALSE(
      DecodeNodeHierarchy(R"({"other": )" + deep + std::string(deep.size(), ']') + "}").ok());
}

}  // namespace
}  // namespace zorv::clientcommands
