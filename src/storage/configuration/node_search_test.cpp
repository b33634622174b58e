#include <gtest/gtest.h>

#include "storage/configuration/configuration.h"
#include "support/json/json.h"

namespace zorv::configuration {
namespace {

// ga
// ├── dir D1 (AUTHORIZATIONS)
// │   ├── dir D2
// │   │   └── subaccount S2
// │   └── subaccount S1
// └── subaccount S0
NodeHierarchy hierarchy() {
  const auto parsed = json::Parse(R"({
    "guid": "ga", "subdomain": "ga-sub", "displayName": "GA",
    "subaccounts": [{"guid": "S0", "subdomain": "s0", "displayName": "Zero"}],
    "children": [{
      "guid": "D1", "displayName": "One", "directoryFeatures": ["AUTHORIZATIONS"],
      "subaccounts": [{"guid": "S1", "subdomain": "s1"}],
      "children": [{"guid": "D2", "directoryFeatures": [],
                    "subaccounts": [{"guid": "S2", "subdomain": "s2"}]}]}]})");
  EXPECT_TRUE(parsed.ok());
  return DecodeNodeHierarchy(*parsed).value();
}

TEST(FindNodeRecursive, BuildsThePathFromTheGlobalAccountDownToTheNode) {
  const NodeHierarchy ga = hierarchy();
  const std::vector<TargetHierarchyItem> root{{"globalaccount", "ga-sub", "ga", "GA", {}}};
  const TargetHierarchyItem d1{"directory", "", "D1", "One",
                               std::vector<std::string>{"AUTHORIZATIONS"}};
  const TargetHierarchyItem d2{"directory", "", "D2", "", std::vector<std::string>{}};

  auto [s0, foundS0] = FindNodeRecursive("subaccount", "S0", root, ga);
  ASSERT_TRUE(foundS0);
  EXPECT_EQ(s0.back(), (TargetHierarchyItem{"subaccount", "s0", "S0", "Zero", std::nullopt}));
  EXPECT_EQ(s0.size(), 2u);

  auto [s2, foundS2] = FindNodeRecursive("subaccount", "S2", root, ga);
  ASSERT_TRUE(foundS2);
  ASSERT_EQ(s2.size(), 4u);
  EXPECT_EQ(s2[1], d1);
  EXPECT_EQ(s2[2], d2);
  EXPECT_EQ(s2[3].ID, "S2");

  auto [dir, foundDir] = FindNodeRecursive("directory", "D2", root, ga);
  ASSERT_TRUE(foundDir);
  EXPECT_EQ(dir, (std::vector<TargetHierarchyItem>{root[0], d1, d2}));

  // The type must match: a directory ID is no subaccount and vice versa.
  EXPECT_FALSE(FindNodeRecursive("subaccount", "D1", root, ga).second);
  EXPECT_FALSE(FindNodeRecursive("directory", "S1", root, ga).second);
  EXPECT_FALSE(FindNodeRecursive("subaccount", "missing", root, ga).second);
}

TEST(DecodeRecords, ServerRecordsMatchKeysIgnoringCase) {
  EXPECT_EQ(DecodeGlobalAccount(*json::Parse(R"({"guid":"g","SUBDOMAIN":"s","x":1})")).value(),
            (GlobalAccount{"g", "s", ""}));
  EXPECT_EQ(DecodeNodeIdentifier(*json::Parse(R"({"type":"directory","Id":"d"})")).value(),
            (NodeIdentifier{"directory", "d"}));
  const auto bad = DecodeNodeHierarchy(*json::Parse(R"({"children":[{"guid":7}]})"));
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().Message(), "cannot decode Children[0].GUID: expected string");
  EXPECT_FALSE(DecodeGlobalAccount(*json::Parse("[]")).ok());
}

}  // namespace
}  // namespace zorv::configuration
