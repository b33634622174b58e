#include "storage/configuration/records.h"

#include "storage/configuration/decode.h"

namespace zorv::configuration {
namespace {

usererr::MaybeError decodeNode(const json::Value& value, const std::string& field,
                               NodeHierarchy& node) {
  using decode::Member;
  if (usererr::MaybeError e = decode::ObjectOrNull(value, field)) return e;
  if (value.IsNull()) return std::nullopt;
  const auto child = [&](std::string_view key) {
    return field.empty() ? std::string(key) : field + "." + std::string(key);
  };
  OptionalList<NodeHierarchy> children;
  OptionalList<NodeHierarchy> subaccounts;
  usererr::MaybeError e;
  if (!e) e = decode::String(Member(value, "GUID"), child("GUID"), node.GUID);
  if (!e) e = decode::String(Member(value, "Subdomain"), child("Subdomain"), node.Subdomain);
  if (!e) e = decode::String(Member(value, "DisplayName"), child("DisplayName"), node.DisplayName);
  if (!e) e = decode::List(Member(value, "Children"), child("Children"), children, decodeNode);
  if (!e) {
    e = decode::List(Member(value, "Subaccounts"), child("Subaccounts"), subaccounts, decodeNode);
  }
  if (!e) {
    e = decode::StringList(Member(value, "DirectoryFeatures"), child("DirectoryFeatures"),
                           node.DirectoryFeatures);
  }
  if (!e) {
    e = decode::Bool(Member(value, "ChildHierarchyMissing"), child("ChildHierarchyMissing"),
                     node.ChildHierarchyMissing);
  }
  if (e) return e;
  if (children) node.Children = std::move(*children);
  if (subaccounts) node.Subaccounts = std::move(*subaccounts);
  return std::nullopt;
}

}  // namespace

usererr::Result<GlobalAccount> DecodeGlobalAccount(const json::Value& value) {
  using decode::Member;
  GlobalAccount account;
  usererr::MaybeError e = decode::ObjectOrNull(value, "");
  if (!e && value.IsObject()) {
    e = decode::String(Member(value, "GUID"), "GUID", account.GUID);
    if (!e) e = decode::String(Member(value, "Subdomain"), "Subdomain", account.Subdomain);
    if (!e) e = decode::String(Member(value, "DisplayName"), "DisplayName", account.DisplayName);
  }
  if (e) return *e;
  return account;
}

usererr::Result<NodeIdentifier> DecodeNodeIdentifier(const json::Value& value) {
  using decode::Member;
  NodeIdentifier id;
  usererr::MaybeError e = decode::ObjectOrNull(value, "");
  if (!e && value.IsObject()) {
    e = decode::String(Member(value, "Type"), "Type", id.Type);
    if (!e) e = decode::String(Member(value, "ID"), "ID", id.ID);
  }
  if (e) return *e;
  return id;
}

usererr::Result<NodeHierarchy> DecodeNodeHierarchy(const json::Value& value) {
  NodeHierarchy node;
  if (usererr::MaybeError e = decodeNode(value, "", node)) return *e;
  return node;
}

}  // namespace zorv::configuration
