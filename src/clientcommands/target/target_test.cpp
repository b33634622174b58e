#include "clientcommands/target/target.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
  for (const Case& c : cases) EXPECT_EQ(mergeFavorites(c.stored, c.chosen), c.merged);
}

TEST(DecodeTargetAnswers, MalformedBodiesAreErrors) {
  EXPECT_FALSE(decodeGlobalAccountList("{}").ok());
  EXPECT_FALSE(decodeGlobalAccountList("[1]").ok());
  EXPECT_FALSE(decodeGlobalAccountList("[").ok());
  EXPECT_TRUE(decodeGlobalAccountList("null").ok());
  EXPECT_FALSE(decodeNodeHierarchy(R"({"children": {"a": 1}})").ok());
  EXPECT_FALSE(decodeNodeHierarchyList(R"({"guid": "g"})").ok());
  auto list = decodeNodeHierarchyList(
      R"([{"GUID": "g", "displayName": "G", "children": [{"guid": "d", "subaccounts": [{"guid": "s"}]}]}])");
  ASSERT_TRUE(list.ok());
  EXPECT_EQ(list->at(0).Children.at(0).Subaccounts.at(0).GUID, "s");
}

}  // namespace
}  // namespace zorv::clientcommands
