#include "clientcommands/target/hierarchy_decode.h"

#include <simdjson.h>

#include <string_view>

namespace zorv::clientcommands {
namespace {

namespace dom = simdjson::dom;
using configuration::NodeHierarchy;

bool keyIs(std::string_view key, std::string_view name) {
  if (key.size() != name.size()) return false;
  for (size_t i = 0; i < key.size(); ++i) {
    const auto lower = [](char c) {
      return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    };
    if (lower(key[i]) != lower(name[i])) return false;
  }
  return true;
}

usererr::Error wrongKind(const std::string& field, std::string_view expected) {
  return usererr::Error::Technical("json: cannot read " + field + ": expected " +
                                   std::string(expected));
}

std::string child(const std::string& field, std::string_view key) {
  return field.empty() ? std::string(key) : field + "." + std::string(key);
}

usererr::MaybeError readString(dom::element value, const std::string& field, std::string& out) {
  if (value.is_null()) return std::nullopt;
  std::string_view text;
  if (value.get_string().get(text) != simdjson::SUCCESS) return wrongKind(field, "string");
  out.assign(text);
  return std::nullopt;
}

usererr::MaybeError decodeNode(dom::element value, const std::string& field, int depth,
                               NodeHierarchy& node);

usererr::MaybeError readNodes(dom::element value, const std::string& field, int depth,
                              std::vector<NodeHierarchy>& out) {
  if (value.is_null()) {
    out.clear();
    return std::nullopt;
  }
  dom::array items;
  if (value.get_array().get(items) != simdjson::SUCCESS) return wrongKind(field, "array");
  std::vector<NodeHierarchy> nodes;
  nodes.reserve(items.size());
  size_t index = 0;
  for (dom::element item : items) {
    NodeHierarchy node;
    if (usererr::MaybeError e =
            decodeNode(item, field + "[" + std::to_string(index++) + "]", depth + 1, node)) {
      return e;
    }
    nodes.push_back(std::move(node));
  }
  out = std::move(nodes);
  return std::nullopt;
}

usererr::MaybeError readFeatures(dom::element value, const std::string& field,
                                 configuration::OptionalList<std::string>& out) {
  if (value.is_null()) {
    out.reset();
    return std::nullopt;
  }
  dom::array items;
  if (value.get_array().get(items) != simdjson::SUCCESS) return wrongKind(field, "array");
  std::vector<std::string> features;
  for (dom::element item : items) {
    std::string_view text;
    if (item.get_string().get(text) != simdjson::SUCCESS) return wrongKind(field, "string");
    features.emplace_back(text);
  }
  out = std::move(features);
  return std::nullopt;
}

usererr::MaybeError decodeNode(dom::element value, const std::string& field, int depth,
                               NodeHierarchy& node) {
  if (depth > kMaxHierarchyDepth) {
    return usererr::Error::Technical("json: the hierarchy is nested more than " +
                                     std::to_string(kMaxHierarchyDepth) + " levels deep");
  }
  if (value.is_null()) return std::nullopt;
  dom::object object;
  if (value.get_object().get(object) != simdjson::SUCCESS) return wrongKind(field, "object");
  for (dom::key_value_pair member : object) {
    const std::string_view key = member.key;
    usererr::MaybeError e;
    if (keyIs(key, "GUID")) {
      e = readString(member.value, child(field, "GUID"), node.GUID);
    } else if (keyIs(key, "Subdomain")) {
      e = readString(member.value, child(field, "Subdomain"), node.Subdomain);
    } else if (keyIs(key, "DisplayName")) {
      e = readString(member.value, child(field, "DisplayName"), node.DisplayName);
    } else if (keyIs(key, "Children")) {
      e = readNodes(member.value, child(field, "Children"), depth, node.Children);
    } else if (keyIs(key, "Subaccounts")) {
      e = readNodes(member.value, child(field, "Subaccounts"), depth, node.Subaccounts);
    } else if (keyIs(key, "DirectoryFeatures")) {
      e = readFeatures(member.value, child(field, "DirectoryFeatures"), node.DirectoryFeatures);
    } else if (keyIs(key, "ChildHierarchyMissing") && !member.value.is_null()) {
      if (member.value.get_bool().get(node.ChildHierarchyMissing) != simdjson::SUCCESS) {
        e = wrongKind(child(field, "ChildHierarchyMissing"), "boolean");
      }
    }
    if (e) return e;
  }
  return std::nullopt;
}

usererr::Result<dom::element> parse(dom::parser& parser, const std::string& body) {
  dom::element document;
  if (const simdjson::error_code code = parser.parse(body).get(document)) {
    return usererr::Error::Technical(std::string("json: ") + simdjson::error_message(code));
  }
  return document;
}

}  // namespace

usererr::Result<NodeHierarchy> decodeNodeHierarchy(const std::string& body) {
  dom::parser parser;
  usererr::Result<dom::element> document = parse(parser, body);
  if (!document) return document.error();
  NodeHierarchy node;
  if (usererr::MaybeError e = decodeNode(*document, "", 0, node)) return *e;
  return node;
}

usererr::Result<std::vector<NodeHierarchy>> decodeNodeHierarchyList(const std::string& body) {
  dom::parser parser;
  usererr::Result<dom::element> document = parse(parser, body);
  if (!document) return document.error();
  std::vector<NodeHierarchy> nodes;
  if (document->is_null()) return nodes;
  if (!document->is_array()) {
    return usererr::Error::Technical("the account hierarchy list is not a JSON array");
  }
  if (usererr::MaybeError e = readNodes(*document, "", 0, nodes)) return *e;
  return nodes;
}

}  // namespace zorv::clientcommands
