#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "support/json/json.h"

namespace zorv::sandbox {

enum class NodeKind { GlobalAccount, Directory, Subaccount };

// "GLOBAL_ACCOUNT", "DIRECTORY" or "SUBACCOUNT": the entity types of the wire format.
const char* EntityType(NodeKind kind);

struct RoleReference {
  std::string service;
  std::string name;
};

struct RoleCollection {
  std::string name;
  std::string description;
  bool readOnly = true;
  std::vector<RoleReference> roles;
  std::vector<std::string> users;  // user names
};

struct Trust {
  std::string origin;
  std::string name;
  std::string description;
  std::string protocol;
  std::string status = "active";
  std::string entityId;
  std::string metadataFileName;
  size_t metadataSize = 0;
  bool readOnly = false;
  bool isDefault = false;
  int64_t createdDate = 0;
};

// One node of the account hierarchy: a global account, a directory or a
// subaccount. The fields of the other kinds stay at their defaults.
struct Node {
  NodeKind kind = NodeKind::Subaccount;
  std::string guid;
  std::string subdomain;
  std::string displayName;
  std::string description;
  std::string parent;         // GUID of the parent node; empty for a global account
  std::string globalAccount;  // GUID of the global account (its own for a global account)
  std::string createdBy;
  int64_t createdDate = 0;  // milliseconds since the epoch
  int64_t modifiedDate = 0;
  uint64_t sequence = 0;  // creation order, which is the order of listings

  // Directories.
  std::vector<std::string> features;
  bool childHierarchyMissing = false;
  json::Value customProperties = json::Value::MakeArray();

  // Subaccounts.
  std::string region;
  std::string state = "OK";
  std::string stateMessage;
  bool production = false;
  bool allowBeta = false;
  json::Value labels = json::Value::MakeObject();
  // While a subaccount is being created: when it is done and how it ends.
  std::chrono::steady_clock::time_point readyAt{};
  std::string finalState;

  // Global accounts.
  std::string plan = "enterprise";
  std::string billing = "subscription";
  std::string costCenter;
  std::string contractState = "ACTIVE";
  std::string dataResidency = "standard";
  bool payPerUse = false;
  int64_t renewalDate = 0;
  std::string usedCapacityBytes = "0";  // number text, may exceed 2^53

  std::vector<RoleCollection> roleCollections;
  std::vector<Trust> trusts;

  bool HasFeature(std::string_view feature) const;
};

// The role collections every node of a kind starts with.
std::vector<RoleCollection> DefaultRoleCollections(NodeKind kind);
// The trust to the sandbox's own identity provider that every node starts with.
Trust DefaultTrust(int64_t createdDate);

// The account hierarchy: all nodes by GUID, each pointing at its parent.
class Accounts {
 public:
  Node& Add(Node node);
  Node* Find(std::string_view guid);
  const Node* Find(std::string_view guid) const;
  Node* FindGlobalAccount(std::string_view subdomain);
  std::vector<const Node*> GlobalAccounts() const;
  // Direct children of one kind, in creation order.
  std::vector<const Node*> Children(std::string_view guid, NodeKind kind) const;
  // The path from the global account down to the node, both included.
  std::vector<const Node*> Path(const Node& node) const;
  // The node and everything below it, depth first (subaccounts before directories).
  std::vector<const Node*> Subtree(const Node& node) const;
  // Removes the node and everything below it.
  void Remove(std::string_view guid);
  // Gives the node a new parent; it becomes the parent's newest child of its kind.
  void Move(Node& node, std::string_view newParent);
  bool SubdomainTaken(std::string_view subdomain) const;
  // Finishes the creation of subaccounts whose time has come.
  void Advance(std::chrono::steady_clock::time_point now);

 private:
  void unlink(const Node& node);

  std::map<std::string, Node, std::less<>> nodes_;
  // The GUIDs of each node's children, in creation order, so that a listing
  // of children does not walk the whole hierarchy.
  std::map<std::string, std::vector<std::string>, std::less<>> children_;
  uint64_t nextSequence_ = 1;
};

// How a node is written as JSON.
struct NodeJsonOptions {
  // Include "children" and "subaccounts" recursively.
  bool hierarchy = false;
  // Leave out what lies below a directory marked childHierarchyMissing and
  // report the mark (the answers of the client endpoints).
  bool honourMissingChildren = false;
  // When set, only nodes in this set are included below the top node.
  const std::set<std::string>* only = nullptr;
};

json::Value NodeJson(const Accounts& accounts, const Node& node, const NodeJsonOptions& options);

// The short form of a global account: GUID, subdomain, display name and a few details.
json::Value GlobalAccountSummaryJson(const Node& globalAccount);

json::Value RoleCollectionJson(const RoleCollection& rc);
json::Value TrustJson(const Trust& trust);

int64_t NowMillis();

}  // namespace zorv::sandbox
