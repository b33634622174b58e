#include "storage/configuration/configuration.h"

namespace zorv::configuration {

std::pair<std::vector<TargetHierarchyItem>, bool> FindNodeRecursive(
    std::string_view type, std::string_view id, const std::vector<TargetHierarchyItem>& path,
    const NodeHierarchy& node) {
  if (type == kNodeTypeSubaccount) {
    for (const NodeHierarchy& subaccount : node.Subaccounts) {
      if (subaccount.GUID != id) continue;
      std::vector<TargetHierarchyItem> found = path;
      found.push_back({std::string(kNodeTypeSubaccount), subaccount.Subdomain, subaccount.GUID,
                       subaccount.DisplayName, std::nullopt});
      return {std::move(found), true};
    }
  }
  for (const NodeHierarchy& child : node.Children) {
    std::vector<TargetHierarchyItem> candidate = path;
    candidate.push_back({std::string(kNodeTypeDirectory), child.Subdomain, child.GUID,
                         child.DisplayName, child.DirectoryFeatures});
    if (type == kNodeTypeDirectory && child.GUID == id) return {std::move(candidate), true};
    auto result = FindNodeRecursive(type, id, candidate, child);
    if (result.second) return result;
  }
  return {path, false};
}

}  // namespace zorv::configuration
