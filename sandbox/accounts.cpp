#include "accounts.h"

#include <algorithm>

namespace zorv::sandbox {

const char* EntityType(NodeKind kind) {
  switch (kind) {
    case NodeKind::GlobalAccount:
      return "GLOBAL_ACCOUNT";
    case NodeKind::Directory:
      return "DIRECTORY";
    case NodeKind::Subaccount:
      return "SUBACCOUNT";
  }
  return "";
}

bool Node::HasFeature(std::string_view feature) const {
  return std::find(features.begin(), features.end(), feature) != features.end();
}

namespace {

RoleCollection collection(std::string name, std::string description,
                          std::vector<RoleReference> roles) {
  RoleCollection rc;
  rc.name = std::move(name);
  rc.description = std::move(description);
  rc.roles = std::move(roles);
  return rc;
}

}  // namespace

std::vector<RoleCollection> DefaultRoleCollections(NodeKind kind) {
  switch (kind) {
    case NodeKind::GlobalAccount:
      return {
          collection("Global Account Administrator", "Administrative access to the global account",
                     {{"accounts", "Global Account Admin"}, {"usage", "Usage Report Viewer"}}),
          collection("Global Account Viewer", "Read-only access to the global account",
                     {{"accounts", "Global Account Viewer"}}),
          collection("Usage Report Viewer", "Access to usage reports",
                     {{"usage", "Usage Report Viewer"}}),
      };
    case NodeKind::Directory:
      return {
          collection("Directory Administrator", "Administrative access to the directory",
                     {{"accounts", "Directory Admin"}}),
          collection("Directory Viewer", "Read-only access to the directory",
                     {{"accounts", "Directory Viewer"}}),
      };
    case NodeKind::Subaccount:
      return {
          collection("Subaccount Administrator", "Administrative access to the subaccount",
                     {{"accounts", "Subaccount Admin"}, {"identity", "User Administrator"}}),
          collection("Subaccount Viewer", "Read-only access to the subaccount",
                     {{"accounts", "Subaccount Viewer"}}),
          collection("Service Administrator", "Manage the services of the subaccount",
                     {{"services", "Service Admin"}, {"services", "Service Viewer"}}),
      };
  }
  return {};
}

Trust DefaultTrust(int64_t createdDate) {
  Trust t;
  t.origin = "sandbox.default";
  t.name = "Sandbox ID Service";
  t.description = "The identity provider of the sandbox";
  t.protocol = "OpenID Connect";
  t.entityId = "accounts.sandbox.example";
  t.readOnly = true;
  t.isDefault = true;
  t.createdDate = createdDate;
  return t;
}

Node& Accounts::Add(Node node) {
  node.sequence = nextSequence_++;
  const std::string guid = node.guid;
  if (const Node* old = Find(guid)) unlink(*old);
  if (!node.parent.empty()) children_[node.parent].push_back(guid);
  return nodes_[guid] = std::move(node);
}

void Accounts::unlink(const Node& node) {
  auto it = children_.find(node.parent);
  if (it == children_.end()) return;
  std::vector<std::string>& siblings = it->second;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), node.guid), siblings.end());
  if (siblings.empty()) children_.erase(it);
}

void Accounts::Move(Node& node, std::string_view newParent) {
  unlink(node);
  node.parent = std::string(newParent);
  // Creation order is the order of listings: the node goes among its new
  // siblings by its sequence.
  std::vector<std::string>& siblings = children_[node.parent];
  auto at = std::find_if(siblings.begin(), siblings.end(), [&](const std::string& guid) {
    const Node* sibling = Find(guid);
    return sibling != nullptr && sibling->sequence > node.sequence;
  });
  siblings.insert(at, node.guid);
}

Node* Accounts::Find(std::string_view guid) {
  auto it = nodes_.find(guid);
  return it == nodes_.end() ? nullptr : &it->second;
}

const Node* Accounts::Find(std::string_view guid) const {
  auto it = nodes_.find(guid);
  return it == nodes_.end() ? nullptr : &it->second;
}

Node* Accounts::FindGlobalAccount(std::string_view subdomain) {
  for (auto& [guid, node] : nodes_) {
    if (node.kind == NodeKind::GlobalAccount && node.subdomain == subdomain) return &node;
  }
  return nullptr;
}

std::vector<const Node*> Accounts::GlobalAccounts() const {
  std::vector<const Node*> out;
  for (const auto& [guid, node] : nodes_) {
    if (node.kind == NodeKind::GlobalAccount) out.push_back(&node);
  }
  std::sort(out.begin(), out.end(),
            [](const Node* a, const Node* b) { return a->sequence < b->sequence; });
  return out;
}

std::vector<const Node*> Accounts::Children(std::string_view guid, NodeKind kind) const {
  std::vector<const Node*> out;
  auto it = children_.find(guid);
  if (it == children_.end()) return out;
  for (const std::string& id : it->second) {
    const Node* node = Find(id);
    if (node != nullptr && node->kind == kind) out.push_back(node);
  }
  return out;
}

std::vector<const Node*> Accounts::Path(const Node& node) const {
  std::vector<const Node*> path;
  for (const Node* n = &node; n != nullptr; n = n->parent.empty() ? nullptr : Find(n->parent)) {
    path.push_back(n);
  }
  std::reverse(path.begin(), path.end());
  return path;
}

std::vector<const Node*> Accounts::Subtree(const Node& node) const {
  std::vector<const Node*> out{&node};
  for (const Node* s : Children(node.guid, NodeKind::Subaccount)) out.push_back(s);
  for (const Node* d : Children(node.guid, NodeKind::Directory)) {
    for (const Node* n : Subtree(*d)) out.push_back(n);
  }
  return out;
}

void Accounts::Remove(std::string_view guid) {
  const Node* node = Find(guid);
  if (node == nullptr) return;
  unlink(*node);
  std::vector<std::string> doomed;
  for (const Node* n : Subtree(*node)) doomed.push_back(n->guid);
  for (const auto& g : doomed) {
    children_.erase(g);
    nodes_.erase(g);
  }
}

bool Accounts::SubdomainTaken(std::string_view subdomain) const {
  for (const auto& [guid, node] : nodes_) {
    if (!node.subdomain.empty() && node.subdomain == subdomain) return true;
  }
  return false;
}

void Accounts::Advance(std::chrono::steady_clock::time_point now) {
  for (auto& [guid, node] : nodes_) {
    if (node.kind != NodeKind::Subaccount || node.finalState.empty() || now < node.readyAt) {
      continue;
    }
    node.state = node.finalState;
    node.stateMessage = node.state == "OK" ? "Subaccount created."
                                           : "Subaccount creation failed: no capacity left in "
                                             "region " +
                                                 node.region + ".";
    node.finalState.clear();
    node.modifiedDate = NowMillis();
  }
}

int64_t NowMillis() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace zorv::sandbox
