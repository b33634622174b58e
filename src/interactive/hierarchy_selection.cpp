#include "interactive/hierarchy_selection.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "interactive/display_text.h"
#include "interactive/letter_case.h"
#include "interactive/numbered_selection.h"
#include "interactive/target_info.h"
#include "storage/configuration/configuration.h"
#include "support/localize/localize.h"
#include "terminal/input/input.h"
#include "terminal/printer/stream.h"

namespace zorv::interactive {
namespace {

using configuration::NodeHierarchy;
using configuration::TargetHierarchyItem;

void printLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += '\n';
  }
  printer::Fprint(printer::Console(), text);
}

// The columns a marker takes on the console: its styling sequences take
// none, so that an empty marker lines up with the styled ones.
size_t visibleWidth(const std::string& text) {
  size_t width = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\x1b' && i + 1 < text.size() && text[i + 1] == '[') {
      i += 2;
      while (i < text.size() && !(text[i] >= 0x40 && text[i] <= 0x7e)) ++i;
      continue;
    }
    ++width;
  }
  return width;
}

std::string alignVisible(const std::string& marker, size_t width) {
  const size_t used = visibleWidth(marker);
  return used >= width ? marker : std::string(width - used, ' ') + marker;
}

// Level 0 stands at the left edge; deeper levels hang below the one above.
std::string levelIndent(size_t level, bool last) {
  if (level == 0) return " ";
  std::string indent = " ";
  for (size_t i = 1; i < level; ++i) indent += "    ";
  return indent + (last ? " └─ " : " ├─ ");
}

std::string nodeText(const TargetHierarchyItem& item) {
  return DisplayText(item.DisplayName) + " (" + itemTypeToText(item.Type) + ")";
}

// Whether a comes before b by display name ignoring letter case: ASCII
// names are compared as they stand, others through their lower-case forms.
int compareIgnoringCase(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  size_t same = 0;
  // Names of one level often share a long beginning: equal ASCII is passed
  // over eight bytes at a time.
  constexpr uint64_t kHighs = 0x8080808080808080U;
  for (uint64_t x = 0, y = 0; same + 8 <= n; same += 8) {
    std::memcpy(&x, a.data() + same, sizeof x);
    std::memcpy(&y, b.data() + same, sizeof y);
    if (x != y || (x & kHighs) != 0) break;
  }
  for (size_t i = same; i < n; ++i) {
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    if (x >= 0x80 || y >= 0x80) return LowerCase(a).compare(LowerCase(b));
    const auto lx = static_cast<unsigned char>(x >= 'A' && x <= 'Z' ? x - 'A' + 'a' : x);
    const auto ly = static_cast<unsigned char>(y >= 'A' && y <= 'Z' ? y - 'A' + 'a' : y);
    if (lx != ly) return lx < ly ? -1 : 1;
  }
  for (size_t i = n; i < a.size(); ++i) {
    if (static_cast<unsigned char>(a[i]) >= 0x80) return LowerCase(a).compare(LowerCase(b));
  }
  for (size_t i = n; i < b.size(); ++i) {
    if (static_cast<unsigned char>(b[i]) >= 0x80) return LowerCase(a).compare(LowerCase(b));
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool nodeBefore(const NodeHierarchy& a, const NodeHierarchy& b) {
  if (const int c = compareIgnoringCase(a.DisplayName, b.DisplayName); c != 0) return c < 0;
  if (a.DisplayName != b.DisplayName) return a.DisplayName < b.DisplayName;
  if (a.Subdomain != b.Subdomain) return a.Subdomain < b.Subdomain;
  return a.GUID < b.GUID;
}

// By display name ignoring letter case, then display name, subdomain and
// GUID. Nodes that arrive in that order (as servers usually send them) are
// only checked; others are sorted with their lower-case names made once per
// node, not per comparison.
std::vector<const NodeHierarchy*> sortedNodes(const std::vector<NodeHierarchy>& nodes) {
  std::vector<const NodeHierarchy*> sorted;
  sorted.reserve(nodes.size());
  const bool inOrder = std::is_sorted(nodes.begin(), nodes.end(), nodeBefore);
  if (inOrder) {
    for (const NodeHierarchy& node : nodes) sorted.push_back(&node);
    return sorted;
  }
  struct Keyed {
    std::string lower;
    const NodeHierarchy* node;
  };
  std::vector<Keyed> keys;
  keys.reserve(nodes.size());
  for (const NodeHierarchy& node : nodes) keys.push_back({LowerCase(node.DisplayName), &node});
  std::stable_sort(keys.begin(), keys.end(), [](const Keyed& a, const Keyed& b) {
    if (a.lower != b.lower) return a.lower < b.lower;
    if (a.node->DisplayName != b.node->DisplayName) {
      return a.node->DisplayName < b.node->DisplayName;
    }
    if (a.node->Subdomain != b.node->Subdomain) return a.node->Subdomain < b.node->Subdomain;
    return a.node->GUID < b.node->GUID;
  });
  for (const Keyed& k : keys) sorted.push_back(k.node);
  return sorted;
}

const NodeHierarchy* findChild(const NodeHierarchy& node, const TargetHierarchyItem& item) {
  if (item.Type == configuration::kNodeTypeDirectory) {
    for (const NodeHierarchy& child : node.Children) {
      if (child.GUID == item.ID) return &child;
    }
  }
  if (item.Type == configuration::kNodeTypeSubaccount) {
    for (const NodeHierarchy& child : node.Subaccounts) {
      if (child.GUID == item.ID) return &child;
    }
  }
  return nullptr;
}

}  // namespace

TargetHierarchyItem toTargetHierarchyItem(const NodeHierarchy& node, std::string_view type) {
  return {std::string(type), node.Subdomain, node.GUID, node.DisplayName, node.DirectoryFeatures};
}

WalkPosition getParentItemsAndCurrentItemAndNode(const TargetPath& target, bool ignoreEmptyChild,
                                                 const NodeHierarchy& globalAccount) {
  WalkPosition position;
  position.currentItem =
      toTargetHierarchyItem(globalAccount, configuration::kNodeTypeGlobalAccount);
  position.currentNode = &globalAccount;
  for (const TargetHierarchyItem& item : target) {
    if (item.Type == configuration::kNodeTypeGlobalAccount) {
      position.parentItems.clear();
      position.currentItem =
          toTargetHierarchyItem(globalAccount, configuration::kNodeTypeGlobalAccount);
      position.currentNode = &globalAccount;
      continue;
    }
    const NodeHierarchy* found = findChild(*position.currentNode, item);
    if (found == nullptr) {
      position.matched = false;
      return position;
    }
    if (ignoreEmptyChild && found->Children.empty() && found->Subaccounts.empty()) {
      return position;
    }
    position.parentItems.push_back(position.currentItem);
    position.currentItem = toTargetHierarchyItem(*found, item.Type);
    position.currentNode = found;
  }
  return position;
}

TargetPath getChildItems(const NodeHierarchy& node) {
  TargetPath items;
  items.reserve(node.Children.size() + node.Subaccounts.size());
  for (const NodeHierarchy& child : node.Children) {
    items.push_back(toTargetHierarchyItem(child, configuration::kNodeTypeDirectory));
  }
  for (const NodeHierarchy& child : node.Subaccounts) {
    items.push_back(toTargetHierarchyItem(child, configuration::kNodeTypeSubaccount));
  }
  std::stable_sort(items.begin(), items.end(),
                   [](const TargetHierarchyItem& a, const TargetHierarchyItem& b) {
                     if (a.Type != b.Type) return a.Type == configuration::kNodeTypeDirectory;
                     const std::string la = LowerCase(a.DisplayName);
                     const std::string lb = LowerCase(b.DisplayName);
                     if (la != lb) return la < lb;
                     if (a.DisplayName != b.DisplayName) return a.DisplayName < b.DisplayName;
                     return a.ID < b.ID;
                   });
  return items;
}

std::vector<std::string> renderHierarchyForInteraction(const TargetPath& parentItems,
                                                       const TargetPath& childItems,
                                                       const TargetHierarchyItem& currentItem) {
  const std::string up = makeSelectionEntry(-1);
  size_t width = visibleWidth(up);
  if (!childItems.empty()) {
    width = std::max(width, visibleWidth(makeSelectionEntry(static_cast<int>(childItems.size()))));
  }
  auto line = [&](const std::string& marker, size_t level, bool last,
                  const TargetHierarchyItem& item) {
    return "  " + alignVisible(marker, width) + levelIndent(level, last) + nodeText(item);
  };
  std::vector<std::string> lines{localize::Sprintf(localize::TargetSelectionHeader)};
  if (parentItems.empty()) {
    lines.push_back("  " + alignVisible(up, width) + " " +
                    localize::Sprintf(localize::TargetSelectionGaSwitch));
  }
  for (size_t k = 0; k < parentItems.size(); ++k) {
    lines.push_back(line(k + 1 == parentItems.size() ? up : "", k, true, parentItems[k]));
  }
  const size_t level = parentItems.size();
  lines.push_back(line(makeSelectionEntry(0), level, true, currentItem));
  for (size_t i = 0; i < childItems.size(); ++i) {
    lines.push_back(line(makeSelectionEntry(static_cast<int>(i + 1)), level + 1,
                         i + 1 == childItems.size(), childItems[i]));
  }
  return lines;
}

usererr::Result<TargetPath> showAndNavigate(TargetPath currentTarget, bool ignoreEmptyChild,
                                            const NodeHierarchy& globalAccount) {
  // Entering a directory or going up starts the view again at the new place.
  for (;;) {
    const WalkPosition position =
        getParentItemsAndCurrentItemAndNode(currentTarget, ignoreEmptyChild, globalAccount);
    const TargetPath children = getChildItems(*position.currentNode);
    int promptItem = 0;
    if (!currentTarget.empty()) {
      for (size_t i = 0; i < children.size(); ++i) {
        if (children[i].Type == currentTarget.back().Type &&
            children[i].ID == currentTarget.back().ID) {
          promptItem = static_cast<int>(i + 1);
          break;
        }
      }
    }
    if (!position.matched) {
      printLines({"", localize::Sprintf(localize::TargetHierarchyMismatch)});
    }
    std::vector<std::string> lines{""};
    for (std::string& line :
         renderHierarchyForInteraction(position.parentItems, children, position.currentItem)) {
      lines.push_back(std::move(line));
    }
    printLines(lines);

    input::Prompt prompt;
    prompt.Reader = input::ClearTextInputReader;
    const TargetHierarchyItem& shown =
        promptItem > 0 ? children[static_cast<size_t>(promptItem - 1)] : position.currentItem;
    prompt.PromptPrefix =
        localize::Sprintf(localize::TargetSelectionPrompt, DisplayText(shown.DisplayName));
    prompt.DefaultValue = promptItem > 0 ? std::to_string(promptItem) : ".";
    prompt.DoTrim = true;
    prompt.AllowEmptyValue = false;
    usererr::Result<int> answer =
        selectByIndexOrNavigation(prompt, static_cast<int>(children.size()), true, true);
    if (!answer) return answer.error();

    TargetPath here = position.parentItems;
    here.push_back(position.currentItem);
    if (*answer == -1) {
      if (position.parentItems.empty()) return TargetPath{};
      currentTarget = position.parentItems;
      ignoreEmptyChild = false;
      continue;
    }
    if (*answer == 0) return here;
    const TargetHierarchyItem& chosen = children[static_cast<size_t>(*answer - 1)];
    here.push_back(chosen);
    if (chosen.Type == configuration::kNodeTypeSubaccount) return here;
    currentTarget = std::move(here);
    ignoreEmptyChild = false;
  }
}

usererr::Result<TargetPath> SelectTarget(const NodeHierarchy& globalAccount,
                                         const TargetPath& currentTarget) {
  return showAndNavigate(currentTarget, true, globalAccount);
}

TargetPath PathOf(const TreeData& tree, size_t line) {
  TargetPath path(tree.depths[line]);
  for (size_t at = line, i = path.size(); i-- > 0; at = tree.parents[at]) {
    path[i] = toTargetHierarchyItem(*tree.nodes[at].node, tree.nodes[at].type);
  }
  return path;
}

TreeData collectTreeData(const std::vector<NodeHierarchy>& globalAccounts) {
  struct Frame {
    const NodeHierarchy* node;
    std::string_view type;
    size_t depth;  // 1 for a global account
    bool last;
    size_t parentLine;
  };
  TreeData data;
  // Room for every line at once, from a count of the nodes and their names
  // (indents and types are guessed): growing line by line would copy the
  // lines of a large organisation many times over.
  size_t nodes = 0;
  size_t names = 0;
  for (std::vector<const std::vector<NodeHierarchy>*> pending{&globalAccounts}; !pending.empty();) {
    const std::vector<NodeHierarchy>* list = pending.back();
    pending.pop_back();
    for (const NodeHierarchy& node : *list) {
      ++nodes;
      names += node.DisplayName.size();
      if (!node.Children.empty()) pending.push_back(&node.Children);
      if (!node.Subaccounts.empty()) pending.push_back(&node.Subaccounts);
    }
  }
  data.text.reserve(names + nodes * 32);
  data.lineEnds.reserve(nodes);
  data.nodes.reserve(nodes);
  data.parents.reserve(nodes);
  data.depths.reserve(nodes);
  data.startsGlobalAccount.reserve(nodes);
  // What stands left of the tree lines below a node of each depth: the
  // visit is depth first, so the entries up to a node's depth belong to its
  // ancestors when it is visited.
  std::vector<std::string> prefixes{"", " "};
  // Depth first without recursion, so that a deep hierarchy cannot exhaust
  // the stack; the frames are pushed in reverse to be visited in order.
  std::vector<Frame> stack;
  const std::vector<const NodeHierarchy*> accounts = sortedNodes(globalAccounts);
  for (size_t i = accounts.size(); i-- > 0;) {
    stack.push_back({accounts[i], configuration::kNodeTypeGlobalAccount, 1,
                     i + 1 == accounts.size(), kNoParentLine});
  }
  std::string indent;
  while (!stack.empty()) {
    const Frame current = stack.back();
    stack.pop_back();
    // " " for a global account; below it the ancestors' bars and the branch.
    if (current.depth == 1) {
      indent = " ";
    } else {
      indent = prefixes[current.depth - 1];
      indent += current.last ? " └─ " : " ├─ ";
    }
    if (current.node->ChildHierarchyMissing) {
      data.text +=
          localize::Sprintf(localize::TargetSelectionChildrenMissing, indent,
                            DisplayText(current.node->DisplayName), itemTypeToText(current.type));
    } else {
      data.text += indent;
      AppendDisplayText(data.text, current.node->DisplayName);
      data.text += " (";
      data.text += itemTypeToText(current.type);
      data.text += ')';
    }
    data.lineEnds.push_back(data.text.size());
    data.nodes.push_back({current.node, current.type});
    data.parents.push_back(current.parentLine);
    data.depths.push_back(current.depth);
    data.startsGlobalAccount.push_back(current.parentLine == kNoParentLine);
    const size_t line = data.lineEnds.size() - 1;

    const size_t count = current.node->Children.size() + current.node->Subaccounts.size();
    if (count == 0) continue;
    if (prefixes.size() <= current.depth) prefixes.resize(current.depth + 1);
    if (current.depth > 1) {
      prefixes[current.depth] = prefixes[current.depth - 1];
      prefixes[current.depth] += current.last ? "    " : " │  ";
    }
    const std::vector<const NodeHierarchy*> directories = sortedNodes(current.node->Children);
    const std::vector<const NodeHierarchy*> subaccounts = sortedNodes(current.node->Subaccounts);
    for (size_t i = count; i-- > 0;) {
      const bool isDirectory = i < directories.size();
      stack.push_back(
          {isDirectory ? directories[i] : subaccounts[i - directories.size()],
           isDirectory ? configuration::kNodeTypeDirectory : configuration::kNodeTypeSubaccount,
           current.depth + 1, i + 1 == count, line});
    }
  }
  return data;
}

usererr::Result<TargetPath> SelectFromCompleteNodeHierarchy(
    const configuration::Reader& config, const std::vector<NodeHierarchy>& globalAccounts,
    const TargetPath& currentTarget) {
  const TreeData tree = collectTreeData(globalAccounts);
  const SelectionEntries markers(static_cast<int>(tree.size()));
  const size_t width = visibleWidth(markers(static_cast<int>(tree.size())));
  // The screen is written some thousand lines at a time, each part whole
  // lines: one text of the whole tree of a large organisation would take as
  // much memory again, and a write per line would take long.
  constexpr size_t kScreenPart = size_t{64} << 10;
  std::string text = "\n";
  text += BuildTargetInformation(config);
  text += "\n\n";
  text += localize::Sprintf(localize::TargetSelectionPromptFull);
  text += '\n';
  text.reserve(kScreenPart + 1024);
  int currentEntry = 0;
  for (size_t i = 0; i < tree.size(); ++i) {
    if (text.size() >= kScreenPart) {
      printer::Fprint(printer::Console(), text);
      text.clear();
    }
    if (i > 0 && tree.startsGlobalAccount[i]) text += '\n';
    text += "  ";
    text += alignVisible(markers(static_cast<int>(i + 1)), width);
    text += tree.line(i);
    text += '\n';
    if (currentEntry == 0 && tree.depths[i] == currentTarget.size()) {
      bool same = true;
      for (size_t at = i, k = currentTarget.size(); same && k-- > 0; at = tree.parents[at]) {
        const TreeData::Entry& n = tree.nodes[at];
        same = n.type == currentTarget[k].Type && n.node->Subdomain == currentTarget[k].Subdomain &&
               n.node->GUID == currentTarget[k].ID;
      }
      if (same) currentEntry = static_cast<int>(i + 1);
    }
  }
  printer::Fprint(printer::Console(), text);

  input::Prompt prompt;
  prompt.Reader = input::ClearTextInputReader;
  if (currentEntry > 0) {
    prompt.PromptPrefix = localize::Sprintf(localize::TargetSelectionPrompt,
                                            DisplayText(currentTarget.back().DisplayName));
    prompt.DefaultValue = std::to_string(currentEntry);
  } else {
    prompt.PromptPrefix = localize::Sprintf(localize::LoginConsolePromptGlobalaccount);
  }
  prompt.DoTrim = true;
  prompt.AllowEmptyValue = false;
  usererr::Result<int> answer =
      selectByIndexOrNavigation(prompt, static_cast<int>(tree.size()), false, false);
  if (!answer) return answer.error();
  return PathOf(tree, static_cast<size_t>(*answer - 1));
}

}  // namespace zorv::interactive
