#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "storage/configuration/configuration.h"
#include "storage/configuration/records.h"
#include "support/usererr/usererr.h"

// Choosing a target path in the account hierarchy on the console: walking
// one level at a time from the current target, or picking one line of the
// tree of all global accounts.
namespace zorv::interactive {

using TargetPath = std::vector<configuration::TargetHierarchyItem>;

// Walks the hierarchy of one global account, starting at the current target.
// An empty path without error means the user asked to switch to another
// global account.
usererr::Result<TargetPath> SelectTarget(const configuration::NodeHierarchy& globalAccount,
                                         const TargetPath& currentTarget);

// Shows the tree of all global accounts, under the target information of
// `config`, and returns the path of the chosen line.
usererr::Result<TargetPath> SelectFromCompleteNodeHierarchy(
    const configuration::Reader& config,
    const std::vector<configuration::NodeHierarchy>& globalAccounts,
    const TargetPath& currentTarget);

// Package internals, exposed for their tests.

usererr::Result<TargetPath> showAndNavigate(TargetPath currentTarget, bool ignoreEmptyChild,
                                            const configuration::NodeHierarchy& globalAccount);

configuration::TargetHierarchyItem toTargetHierarchyItem(const configuration::NodeHierarchy& node,
                                                         std::string_view type);

// Where the walk of a target path through the hierarchy ended.
struct WalkPosition {
  TargetPath parentItems;
  configuration::TargetHierarchyItem currentItem;
  const configuration::NodeHierarchy* currentNode = nullptr;
  bool matched = true;
};
WalkPosition getParentItemsAndCurrentItemAndNode(const TargetPath& target, bool ignoreEmptyChild,
                                                 const configuration::NodeHierarchy& globalAccount);

// Directories first, then subaccounts; each by display name ignoring letter
// case, then display name, then ID.
TargetPath getChildItems(const configuration::NodeHierarchy& node);

std::vector<std::string> renderHierarchyForInteraction(
    const TargetPath& parentItems, const TargetPath& childItems,
    const configuration::TargetHierarchyItem& currentItem);

// The lines of the whole tree; each line keeps its node and the line of its
// parent, from which its own path is made (PathOf).
struct TreeData {
  // A line's node in the hierarchy it was collected from, and its type.
  struct Entry {
    const configuration::NodeHierarchy* node;
    std::string_view type;
  };
  // The lines one after the other, and where each ends: one text instead of
  // a string per line, as the tree of a large organisation has many
  // thousands.
  std::string text;
  std::vector<size_t> lineEnds;
  std::vector<Entry> nodes;
  std::vector<size_t> parents;  // kNoParentLine for a global account
  std::vector<size_t> depths;   // 1 for a global account
  std::vector<bool> startsGlobalAccount;

  size_t size() const { return lineEnds.size(); }
  std::string_view line(size_t i) const {
    const size_t begin = i == 0 ? 0 : lineEnds[i - 1];
    return std::string_view(text).substr(begin, lineEnds[i] - begin);
  }
};
inline constexpr size_t kNoParentLine = static_cast<size_t>(-1);
// The path from the global account down to the node of the line.
TargetPath PathOf(const TreeData& tree, size_t line);
TreeData collectTreeData(const std::vector<configuration::NodeHierarchy>& globalAccounts);

}  // namespace zorv::interactive
