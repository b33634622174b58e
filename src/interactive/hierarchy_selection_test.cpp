#include "interactive/hierarchy_selection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/theme/theme.h"

namespace zorv::interactive {
namespace {

using configuration::NodeHierarchy;

NodeHierarchy node(std::string guid, std::string name, std::vector<NodeHierarchy> children = {},
                   std::vector<NodeHierarchy> subaccounts = {}) {
  NodeHierarchy n;
  n.GUID = std::move(guid);
  n.Subdomain = n.GUID + "-sub";
  n.DisplayName = std::move(name);
  n.Children = std::move(children);
  n.Subaccounts = std::move(subaccounts);
  return n;
}

std::string ids(const TargetPath& path) {
  std::string text;
  for (const auto& item : path) text += (text.empty() ? "" : ">") + item.ID;
  return text;
}

class HierarchySelection : public ::testing::Test {
 protected:
  void SetUp() override { theme::SetTestTheme(); }
  void TearDown() override { theme::SetTheme("none"); }
};

TEST_F(HierarchySelection, TheTreeHasOneLineAndOwnPathPerNode) {
  NodeHierarchy missing = node("d2", "Broken");
  missing.ChildHierarchyMissing = true;
  const std::vector<NodeHierarchy> accounts = {
      node("g2", "beta"),
      node("g1", "Alpha",
           {node("d1", "Dir", {node("d3", "Deep", {}, {node("s3", "z"), node("s4", "y")})},
                 {node("s1", "Sub")}),
            missing},
           {node("s0", "Top")}),
  };
  const TreeData tree = collectTreeData(accounts);
  const std::vector<std::string> lines = {
      " Alpha (global account)",     "  ├─ Broken (Could not read children) (directory)",
      "  ├─ Dir (directory)",        "  │   ├─ Deep (directory)",
      "  │   │   ├─ y (subaccount)", "  │   │   └─ z (subaccount)",
      "  │   └─ Sub (subaccount)",   "  └─ Top (subaccount)",
      " beta (global account)",
  };
  std::vector<std::string> collected;
  for (size_t i = 0; i < tree.size(); ++i) collected.emplace_back(tree.line(i));
  EXPECT_EQ(collected, lines);
  const std::vector<std::string> paths = {
      "g1", "g1>d2", "g1>d1", "g1>d1>d3", "g1>d1>d3>s4", "g1>d1>d3>s3", "g1>d1>s1", "g1>s0", "g2"};
  ASSERT_EQ(tree.nodes.size(), paths.size());
  for (size_t i = 0; i < paths.size(); ++i) EXPECT_EQ(ids(PathOf(tree, i)), paths[i]) << i;
  EXPECT_EQ(PathOf(tree, 4).back().Type, "subaccount");
  EXPECT_EQ(PathOf(tree, 3).back().Type, "directory");
  EXPECT_EQ(PathOf(tree, 3)[1].Type, "directory");
  EXPECT_EQ(tree.startsGlobalAccount,
            (std::vector<bool>{true, false, false, false, false, false, false, false, true}));
}

// Siblings come in the same order whether the server sent them sorted or
// not: names that share a long beginning, differ only in letter case or
// are not ASCII.
TEST_F(HierarchySelection, SiblingsAreOrderedTheSameWhicheverWayTheyArrive) {
  const std::vector<std::vector<std::string>> orders = {
      {"Subaccount 0001 of directory 000", "subaccount 0002 of directory 000",
       "Subaccount 0010 of directory 000", "Subaccount 0010 of directory 001"},
      {"abcdefgh", "ABCDEFGHa", "abcdefghB", "abcdefghb"},
      {"Projekt A", "projekt \u00e4", "Projekt \u00e4b", "\u00c4rger"},
      {"same", "same", "same"},
  };
  for (const std::vector<std::string>& names : orders) {
    std::vector<NodeHierarchy> sorted;
    for (size_t i = 0; i < names.size(); ++i)
      sorted.push_back(node("s" + std::to_string(i), names[i]));
    std::vector<NodeHierarchy> reversed(sorted.rbegin(), sorted.rend());
    for (const std::vector<NodeHierarchy>* given : {&sorted, &reversed}) {
      const std::vector<NodeHierarchy> accounts = {node("g", "G", {}, *given)};
      const TreeData tree = collectTreeData(accounts);
      ASSERT_EQ(tree.size(), names.size() + 1);
      for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(tree.nodes[i + 1].node->GUID, "s" + std::to_string(i)) << names[i];
      }
    }
  }
}

TEST_F(HierarchySelection, TheWalkStopsWhereTheStoredTargetLeavesTheHierarchy) {
  const NodeHierarchy ga = node("g", "G", {node("d", "D", {}, {node("s", "S")})});
  const TargetPath target = {{"globalaccount", "g-sub", "g", "G", std::nullopt},
                             {"directory", "d-sub", "d", "D", std::nullopt},
                             {"subaccount", "s-sub", "s", "S", std::nullopt}};
  WalkPosition kept = getParentItemsAndCurrentItemAndNode(target, true, ga);
  EXPECT_TRUE(kept.matched);
  EXPECT_EQ(kept.currentItem.ID, "d");
  WalkPosition entered = getParentItemsAndCurrentItemAndNode(target, false, ga);
  EXPECT_EQ(entered.currentItem.ID, "s");
  EXPECT_EQ(ids(entered.parentItems), "g>d");

  TargetPath gone = target;
  gone[1].ID = "deleted";
  WalkPosition stopped = getParentItemsAndCurrentItemAndNode(gone, true, ga);
  EXPECT_FALSE(stopped.matched);
  EXPECT_EQ(stopped.currentItem.ID, "g");
  EXPECT_TRUE(stopped.parentItems.empty());
}

TEST_F(HierarchySelection, ChildrenListDirectoriesFirstAndTheViewAlignsItsMarkers) {
  const NodeHierarchy d =
      node("d", "D", {node("d2", "b-dir"), node("d1", "A-dir")}, {node("s1", "a-sub")});
  const TargetPath children = getChildItems(d);
  EXPECT_EQ(ids(children), "d1>d2>s1");
  const TargetPath parents = {{"globalaccount", "g", "g", "G", std::nullopt}};
  const std::vector<std::string> lines =
      renderHierarchyForInteraction(parents, children, {"directory", "", "d", "D", std::nullopt});
  const std::vector<std::string> expected = {
      "Choose subaccount or directory:",
      "  <ListNumber>[..]</ListNumber> G (global account)",
      "   <ListNumber>[.]</ListNumber>  └─ D (directory)",
      "   <ListNumber>[1]</ListNumber>      ├─ A-dir (directory)",
      "   <ListNumber>[2]</ListNumber>      ├─ b-dir (directory)",
      "   <ListNumber>[3]</ListNumber>      └─ a-sub (subaccount)",
  };
  EXPECT_EQ(lines, expected);
}

}  // namespace
}  // namespace zorv::interactive
