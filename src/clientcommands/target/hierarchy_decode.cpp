#include "clientcommands/target/hierarchy_decode.h"

#include <simdjson.h>

#include <string_view>

namespace zorv::clientcommands {
namespace {

namespace od = simdjson::ondemand;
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

// Where a value lies ("[3].Children[0].GUID"), made into text only for an
// error: a large answer has many thousands of places.
struct Place {
  const Place* parent = nullptr;
  std::string_view key;  // a member, when set
  size_t index = 0;      // else an item

  std::string text() const {
    std::string out = parent != nullptr ? parent->text() : std::string();
    if (!key.empty()) {
      if (!out.empty()) out += '.';
      out.append(key);
    } else if (parent != nullptr) {
      out += "[" + std::to_string(index) + "]";
    }
    return out;
  }
};

usererr::Error wrongKind(const Place& place, std::string_view expected) {
  return usererr::Error::Technical("json: cannot read " + place.text() + ": expected " +
                                   std::string(expected));
}

usererr::Error parseError(simdjson::error_code code) {
  return usererr::Error::Technical(std::string("json: ") + simdjson::error_message(code));
}

// A value that is null; a parse error of the value on the way.
usererr::MaybeError isNull(od::value& value, bool& null) {
  if (const simdjson::error_code code = value.is_null().get(null)) return parseError(code);
  return std::nullopt;
}

usererr::MaybeError readString(od::value value, const Place& place, std::string& out) {
  bool null = false;
  if (usererr::MaybeError e = isNull(value, null)) return e;
  if (null) return std::nullopt;
  std::string_view text;
  if (value.get_string().get(text) != simdjson::SUCCESS) return wrongKind(place, "string");
  out.assign(text);
  return std::nullopt;
}

usererr::MaybeError decodeNode(od::value value, const Place& place, int depth, NodeHierarchy& node,
                               bool nullChecked = false);

// nullChecked: the caller has ruled out null already. The root value is
// checked through its document: the parser reads a root null differently.
usererr::MaybeError readNodes(od::value value, const Place& place, int depth,
                              std::vector<NodeHierarchy>& out, bool nullChecked = false) {
  bool null = false;
  if (!nullChecked) {
    if (usererr::MaybeError e = isNull(value, null)) return e;
  }
  if (null) {
    out.clear();
    return std::nullopt;
  }
  od::array items;
  if (value.get_array().get(items) != simdjson::SUCCESS) return wrongKind(place, "array");
  std::vector<NodeHierarchy> nodes;
  size_t index = 0;
  for (auto element : items) {
    od::value item;
    if (const simdjson::error_code code = element.get(item)) return parseError(code);
    NodeHierarchy node;
    const Place at{&place, {}, index++};
    if (usererr::MaybeError e = decodeNode(item, at, depth + 1, node)) return e;
    nodes.push_back(std::move(node));
  }
  out = std::move(nodes);
  return std::nullopt;
}

usererr::MaybeError readFeatures(od::value value, const Place& place,
                                 configuration::OptionalList<std::string>& out) {
  bool null = false;
  if (usererr::MaybeError e = isNull(value, null)) return e;
  if (null) {
    out.reset();
    return std::nullopt;
  }
  od::array items;
  if (value.get_array().get(items) != simdjson::SUCCESS) return wrongKind(place, "array");
  std::vector<std::string> features;
  for (auto element : items) {
    od::value item;
    if (const simdjson::error_code code = element.get(item)) return parseError(code);
    std::string_view text;
    if (item.get_string().get(text) != simdjson::SUCCESS) return wrongKind(place, "string");
    features.emplace_back(text);
  }
  out = std::move(features);
  return std::nullopt;
}

usererr::MaybeError decodeNode(od::value value, const Place& place, int depth, NodeHierarchy& node,
                               bool nullChecked) {
  if (depth > kMaxHierarchyDepth) {
    return usererr::Error::Technical("json: the hierarchy is nested more than " +
                                     std::to_string(kMaxHierarchyDepth) + " levels deep");
  }
  bool null = false;
  if (!nullChecked) {
    if (usererr::MaybeError e = isNull(value, null)) return e;
  }
  if (null) return std::nullopt;
  od::object object;
  if (value.get_object().get(object) != simdjson::SUCCESS) return wrongKind(place, "object");
  for (auto member : object) {
    std::string_view key;
    od::value field;
    if (const simdjson::error_code code = member.unescaped_key().get(key)) return parseError(code);
    if (const simdjson::error_code code = member.value().get(field)) return parseError(code);
    usererr::MaybeError e;
    if (keyIs(key, "GUID")) {
      e = readString(field, {&place, "GUID"}, node.GUID);
    } else if (keyIs(key, "Subdomain")) {
      e = readString(field, {&place, "Subdomain"}, node.Subdomain);
    } else if (keyIs(key, "DisplayName")) {
      e = readString(field, {&place, "DisplayName"}, node.DisplayName);
    } else if (keyIs(key, "Children")) {
      e = readNodes(field, {&place, "Children"}, depth, node.Children);
    } else if (keyIs(key, "Subaccounts")) {
      e = readNodes(field, {&place, "Subaccounts"}, depth, node.Subaccounts);
    } else if (keyIs(key, "DirectoryFeatures")) {
      e = readFeatures(field, {&place, "DirectoryFeatures"}, node.DirectoryFeatures);
    } else if (keyIs(key, "ChildHierarchyMissing")) {
      bool missingNull = false;
      e = isNull(field, missingNull);
      if (!e && !missingNull && field.get_bool().get(node.ChildHierarchyMissing)) {
        e = wrongKind({&place, "ChildHierarchyMissing"}, "boolean");
      }
    }
    if (e) return e;
  }
  return std::nullopt;
}

// The body as the parser reads it: in place when it has the spare bytes
// behind its end, else a padded copy.
class Document {
 public:
  explicit Document(const std::string& body) : view_(body) {
    if (view_.padding() < simdjson::SIMDJSON_PADDING) {
      copy_ = simdjson::padded_string(body);
      view_ = simdjson::padded_string_view(copy_.data(), copy_.size(),
                                           copy_.size() + simdjson::SIMDJSON_PADDING);
    }
  }
  // The root value; the whole text must be one JSON value.
  usererr::MaybeError root(od::parser& parser, od::document& document) {
    if (const simdjson::error_code code = parser.iterate(view_).get(document)) {
      return parseError(code);
    }
    return std::nullopt;
  }

 private:
  simdjson::padded_string copy_;
  simdjson::padded_string_view view_;
};

// Nothing may follow the root value.
usererr::MaybeError atEnd(od::document& document) {
  const char* rest = nullptr;
  if (!document.current_location().get(rest)) return parseError(simdjson::TRAILING_CONTENT);
  return std::nullopt;
}

}  // namespace

usererr::Result<NodeHierarchy> decodeNodeHierarchy(const std::string& body) {
  Document text(body);
  od::parser parser;
  od::document document;
  if (usererr::MaybeError e = text.root(parser, document)) return *e;
  NodeHierarchy node;
  bool null = false;
  if (const simdjson::error_code code = document.is_null().get(null)) return parseError(code);
  if (null) {
    if (usererr::MaybeError e = atEnd(document)) return *e;
    return node;
  }
  od::value root;
  if (const simdjson::error_code code = document.get_value().get(root)) return parseError(code);
  if (usererr::MaybeError e = decodeNode(root, Place{}, 0, node, true)) return *e;
  if (usererr::MaybeError e = atEnd(document)) return *e;
  return node;
}

usererr::Result<std::vector<NodeHierarchy>> decodeNodeHierarchyList(const std::string& body) {
  Document text(body);
  od::parser parser;
  od::document document;
  if (usererr::MaybeError e = text.root(parser, document)) return *e;
  std::vector<NodeHierarchy> nodes;
  bool null = false;
  if (const simdjson::error_code code = document.is_null().get(null)) return parseError(code);
  if (null) return nodes;
  od::value root;
  if (const simdjson::error_code code = document.get_value().get(root)) return parseError(code);
  od::json_type type{};
  if (const simdjson::error_code code = root.type().get(type)) return parseError(code);
  if (type != od::json_type::array) {
    return usererr::Error::Technical("the account hierarchy list is not a JSON array");
  }
  if (usererr::MaybeError e = readNodes(root, Place{}, 0, nodes, true)) return *e;
  if (usererr::MaybeError e = atEnd(document)) return *e;
  return nodes;
}

}  // namespace zorv::clientcommands
