#include "accounts.h"

namespace zorv::sandbox {

namespace {

json::Value textOrNull(const std::string& s) { return s.empty() ? json::Value() : json::Value(s); }

json::Value stringList(const std::vector<std::string>& items) {
  json::Value list = json::Value::MakeArray();
  for (const auto& s : items) list.PushBack(s);
  return list;
}

const char* parentType(const Accounts& accounts, const Node& node) {
  const Node* parent = accounts.Find(node.parent);
  return parent != nullptr ? EntityType(parent->kind) : "";
}

void globalAccountFields(const Node& n, json::Value& v) {
  v["state"] = "OK";
  v["stateMessage"] = "Global account is active.";
  v["plan"] = n.plan;
  v["billing"] = n.billing;
  v["payPerUse"] = n.payPerUse;
  v["dataResidency"] = n.dataResidency;
  v["costCenter"] = textOrNull(n.costCenter);
  v["contractState"] = n.contractState;
  v["renewalDate"] = n.renewalDate;
  v["usedCapacityBytes"] = json::Value::NumberText(n.usedCapacityBytes);
}

void directoryFields(const Accounts& accounts, const Node& n, json::Value& v) {
  v["state"] = "OK";
  v["stateMessage"] = "Directory is active.";
  v["directoryFeatures"] = stringList(n.features);
  v["parentGUID"] = n.parent;
  v["parentType"] = parentType(accounts, n);
  v["globalAccountGUID"] = n.globalAccount;
  v["customProperties"] = n.customProperties;
}

void subaccountFields(const Accounts& accounts, const Node& n, json::Value& v) {
  v["region"] = n.region;
  v["state"] = n.state;
  v["stateMessage"] = textOrNull(n.stateMessage);
  v["allowBeta"] = n.allowBeta;
  v["production"] = n.production;
  v["parentGUID"] = n.parent;
  v["parentType"] = parentType(accounts, n);
  v["globalAccountGUID"] = n.globalAccount;
  v["labels"] = n.labels;
}

bool included(const NodeJsonOptions& options, const Node& n) {
  return options.only == nullptr || options.only->count(n.guid) > 0;
}

}  // namespace

json::Value NodeJson(const Accounts& accounts, const Node& node, const NodeJsonOptions& options) {
  json::Value v = json::Value::MakeObject();
  v["guid"] = node.guid;
  v["displayName"] = node.displayName;
  if (!node.subdomain.empty()) v["subdomain"] = node.subdomain;
  v["description"] = textOrNull(node.description);
  v["entityType"] = EntityType(node.kind);
  v["createdBy"] = textOrNull(node.createdBy);
  v["createdDate"] = node.createdDate;
  v["modifiedDate"] = node.modifiedDate;
  switch (node.kind) {
    case NodeKind::GlobalAccount:
      globalAccountFields(node, v);
      break;
    case NodeKind::Directory:
      directoryFields(accounts, node, v);
      break;
    case NodeKind::Subaccount:
      subaccountFields(accounts, node, v);
      return v;
  }
  if (!options.hierarchy) return v;
  const bool missing = options.honourMissingChildren && node.childHierarchyMissing;
  json::Value children = json::Value::MakeArray();
  json::Value subaccounts = json::Value::MakeArray();
  if (!missing) {
    for (const Node* d : accounts.Children(node.guid, NodeKind::Directory)) {
      if (included(options, *d)) children.PushBack(NodeJson(accounts, *d, options));
    }
    for (const Node* s : accounts.Children(node.guid, NodeKind::Subaccount)) {
      if (included(options, *s)) subaccounts.PushBack(NodeJson(accounts, *s, options));
    }
  }
  v["children"] = std::move(children);
  v["subaccounts"] = std::move(subaccounts);
  if (options.honourMissingChildren) v["childHierarchyMissing"] = missing;
  return v;
}

json::Value GlobalAccountSummaryJson(const Node& ga) {
  json::Value v = json::Value::MakeObject();
  v["guid"] = ga.guid;
  v["subdomain"] = ga.subdomain;
  v["displayName"] = ga.displayName;
  v["description"] = textOrNull(ga.description);
  v["plan"] = ga.plan;
  v["contractState"] = ga.contractState;
  v["createdDate"] = ga.createdDate;
  return v;
}

json::Value RoleCollectionJson(const RoleCollection& rc) {
  json::Value v = json::Value::MakeObject();
  v["name"] = rc.name;
  v["description"] = rc.description;
  v["readOnly"] = rc.readOnly;
  json::Value roles = json::Value::MakeArray();
  for (const auto& r : rc.roles) {
    json::Value role = json::Value::MakeObject();
    role["service"] = r.service;
    role["name"] = r.name;
    roles.PushBack(std::move(role));
  }
  v["roles"] = std::move(roles);
  json::Value users = json::Value::MakeArray();
  for (const auto& u : rc.users) {
    json::Value user = json::Value::MakeObject();
    user["userName"] = u;
    user["origin"] = "sandbox.default";
    users.PushBack(std::move(user));
  }
  v["users"] = std::move(users);
  return v;
}

json::Value TrustJson(const Trust& t) {
  json::Value v = json::Value::MakeObject();
  v["origin"] = t.origin;
  v["name"] = t.name;
  v["description"] = textOrNull(t.description);
  v["protocol"] = t.protocol;
  v["status"] = t.status;
  v["identityProvider"] = textOrNull(t.entityId);
  v["readOnly"] = t.readOnly;
  v["default"] = t.isDefault;
  v["createdDate"] = t.createdDate;
  if (!t.metadataFileName.empty()) {
    v["metadataFileName"] = t.metadataFileName;
    v["metadataSize"] = static_cast<uint64_t>(t.metadataSize);
  }
  return v;
}

}  // namespace zorv::sandbox
