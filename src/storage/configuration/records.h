#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/json/json.h"
#include "support/usererr/usererr.h"

// The records of the configuration and of the account hierarchy.
namespace zorv::configuration {

// A list that may never have been set; it is written as null then.
template <typename T>
using OptionalList = std::optional<std::vector<T>>;

// "globalaccount", "directory" or "subaccount".
using NodeType = std::string;
inline constexpr std::string_view kNodeTypeGlobalAccount = "globalaccount";
inline constexpr std::string_view kNodeTypeDirectory = "directory";
inline constexpr std::string_view kNodeTypeSubaccount = "subaccount";

// Marks a directory that manages its own authorizations.
inline constexpr std::string_view kDirectoryFeatureAuthorizations = "AUTHORIZATIONS";

// One node of a target path (global account first, then directories from the
// top down, then possibly one subaccount).
struct TargetHierarchyItem {
  NodeType Type;
  std::string Subdomain;
  std::string ID;  // the node's GUID
  std::string DisplayName;
  OptionalList<std::string> DirectoryFeatures;  // null for items that are not directories

  bool operator==(const TargetHierarchyItem&) const = default;
};

// The favorite global accounts of one server.
struct Favorites {
  std::string ServerURL;
  OptionalList<std::string> SelectedGUIDs;

  bool operator==(const Favorites&) const = default;
};

// A shell for which autocompletion is installed, and the start-up file that
// holds it.
struct Autocomplete {
  std::string ShellType;
  std::string RcFilePath;

  bool operator==(const Autocomplete&) const = default;
};

// The identity of the logged-in user as the server reported it.
struct Authentication {
  std::string Mail;
  std::string Issuer;

  bool operator==(const Authentication&) const = default;
};

struct GlobalAccount {
  std::string GUID;
  std::string Subdomain;
  std::string DisplayName;

  bool operator==(const GlobalAccount&) const = default;
};

struct NodeIdentifier {
  NodeType Type;
  std::string ID;

  bool operator==(const NodeIdentifier&) const = default;
};

// One node of the account hierarchy as the server returns it.
struct NodeHierarchy {
  std::string GUID;
  std::string Subdomain;
  std::string DisplayName;
  std::vector<NodeHierarchy> Children;     // child directories
  std::vector<NodeHierarchy> Subaccounts;  // subaccounts directly below
  OptionalList<std::string> DirectoryFeatures;
  bool ChildHierarchyMissing = false;

  bool operator==(const NodeHierarchy&) const = default;
};

// Decoding from server responses: keys are matched to the field names without
// regard to letter case, unknown keys are ignored, null leaves a field empty,
// a value of the wrong kind is a technical error naming the field.
usererr::Result<GlobalAccount> DecodeGlobalAccount(const json::Value& value);
usererr::Result<NodeIdentifier> DecodeNodeIdentifier(const json::Value& value);
usererr::Result<NodeHierarchy> DecodeNodeHierarchy(const json::Value& value);

}  // namespace zorv::configuration
