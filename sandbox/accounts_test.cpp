#include "accounts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zorv::sandbox {
namespace {

Node node(NodeKind kind, std::string guid, std::string parent) {
  Node n;
  n.kind = kind;
  n.guid = std::move(guid);
  n.parent = std::move(parent);
  return n;
}

std::vector<std::string> children(const Accounts& accounts, const std::string& parent,
                                  NodeKind kind) {
  std::vector<std::string> guids;
  for (const Node* n : accounts.Children(parent, kind)) guids.push_back(n->guid);
  return guids;
}

// The children are listed in creation order by kind, and stay so when
// subaccounts move between parents and when parts of the tree are removed.
TEST(Accounts, ChildrenFollowCreationOrderThroughMovesAndRemovals) {
  Accounts accounts;
  accounts.Add(node(NodeKind::GlobalAccount, "ga", ""));
  accounts.Add(node(NodeKind::Subaccount, "s1", "ga"));
  accounts.Add(node(NodeKind::Directory, "d1", "ga"));
  accounts.Add(node(NodeKind::Subaccount, "s2", "d1"));
  accounts.Add(node(NodeKind::Subaccount, "s3", "ga"));
  accounts.Add(node(NodeKind::Subaccount, "s4", "d1"));
  accounts.Add(node(NodeKind::Directory, "d2", "d1"));
  accounts.Add(node(NodeKind::Subaccount, "s5", "d2"));

  EXPECT_EQ(children(accounts, "ga", NodeKind::Subaccount), (std::vector<std::string>{"s1", "s3"}));
  EXPECT_EQ(children(accounts, "ga", NodeKind::Directory), (std::vector<std::string>{"d1"}));
  EXPECT_EQ(children(accounts, "d1", NodeKind::Subaccount), (std::vector<std::string>{"s2", "s4"}));

  // s3 is older than s4 and younger than s2: it goes between them.
  accounts.Move(*accounts.Find("s3"), "d1");
  EXPECT_EQ(children(accounts, "ga", NodeKind::Subaccount), (std::vector<std::string>{"s1"}));
  EXPECT_EQ(children(accounts, "d1", NodeKind::Subaccount),
            (std::vector<std::string>{"s2", "s3", "s4"}));
  EXPECT_EQ(accounts.Find("s3")->parent, "d1");

  accounts.Remove("d2");
  EXPECT_EQ(accounts.Find("s5"), nullptr);
  EXPECT_TRUE(children(accounts, "d1", NodeKind::Directory).empty());
  EXPECT_TRUE(children(accounts, "d2", NodeKind::Subaccount).empty());

  // A node added again under its GUID replaces the old one in its parent's list.
  accounts.Add(node(NodeKind::Subaccount, "s2", "ga"));
  EXPECT_EQ(children(accounts, "ga", NodeKind::Subaccount), (std::vector<std::string>{"s1", "s2"}));
  EXPECT_EQ(children(accounts, "d1", NodeKind::Subaccount), (std::vector<std::string>{"s3", "s4"}));

  accounts.Remove("d1");
  EXPECT_EQ(accounts.Find("s4"), nullptr);
  EXPECT_TRUE(children(accounts, "ga", NodeKind::Directory).empty());
  EXPECT_EQ(accounts.Subtree(*accounts.Find("ga")).size(), 3u);
}

}  // namespace
}  // namespace zorv::sandbox
