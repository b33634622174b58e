#include "help/command_list_info.h"

#include <algorithm>
#include <set>

#include "command/clientregistry/registry.h"
#include "support/options/options.h"
#include "support/terminal/sanitize.h"

namespace zorv::help {
namespace {

constexpr size_t kActionLineLimit = 70;

void loadObjectType(commandListInfo& info, std::vector<actionInfo>& actions,
                    const std::string& groupName, const command::Group& group,
                    const std::string& objectName, const command::ObjectType& objectType) {
  groupInfo entry{terminal::SanitizeText(groupName),
                  terminal::SanitizeText(group.Summary),
                  terminal::SanitizeText(objectName),
                  {}};
  for (const auto& [action, cmd] : objectType.Commands) {
    if (!IsVisible(cmd)) continue;
    actions.push_back({terminal::SanitizeText(action), cmd.Index()});
    if (cmd.Compatibility() == command::CompatibilityKind::Compatible) {
      info.HasCompatibleCommands = true;
    }
    if (cmd.Compatibility() == command::CompatibilityKind::NotSupported) {
      info.HasNotSupportedCommands = true;
    }
    entry.Commands.push_back({terminal::SanitizeText(action), cmd.Compatibility(),
                              terminal::SanitizeText(cmd.Summary()), cmd.Index(),
                              cmd.Experimental()});
  }
  std::stable_sort(entry.Commands.begin(), entry.Commands.end(),
                   [](const commandInfo& a, const commandInfo& b) { return a.Index < b.Index; });
  if (!entry.Commands.empty()) info.GroupInfos.push_back(std::move(entry));
}

void addClientCommandsToCommandListInfo(commandListInfo& info) {
  const clientcommands::ClientMetadata registry = clientcommands::GetClientCommands();
  for (const auto& [objectName, objectType] : registry.GetObjectTypes()) {
    for (const auto& [action, cmd] : objectType.Commands) {
      info.ClientCommands.push_back({objectName.empty() ? action : action + " " + objectName,
                                     objectName, cmd.Summary(), cmd.Index()});
    }
  }
  std::stable_sort(info.ClientCommands.begin(), info.ClientCommands.end(),
                   [](const clientCommandInfo& a, const clientCommandInfo& b) {
                     if (a.ObjectType != b.ObjectType) return a.ObjectType < b.ObjectType;
                     return a.Index < b.Index;
                   });
}

std::string joined(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& name : names) {
    if (!out.empty()) out += ", ";
    out += name;
  }
  return out;
}

}  // namespace

bool IsVisible(const command::Command& command) {
  return !command.Hidden() && command.Compatibility() != command::CompatibilityKind::Discontinued;
}

std::string QualifiedTypeOf(const std::string& group, const std::string& objectType) {
  return group.empty() ? objectType : group + "/" + objectType;
}

std::vector<std::string> BuildActionLines(const std::vector<actionInfo>& actions) {
  // The lowest Index of each action; first-seen order breaks ties.
  std::vector<actionInfo> distinct;
  for (const actionInfo& action : actions) {
    auto it = std::find_if(distinct.begin(), distinct.end(),
                           [&](const actionInfo& d) { return d.Name == action.Name; });
    if (it == distinct.end()) {
      distinct.push_back(action);
    } else {
      it->Index = std::min(it->Index, action.Index);
    }
  }
  std::stable_sort(distinct.begin(), distinct.end(),
                   [](const actionInfo& a, const actionInfo& b) { return a.Index < b.Index; });
  std::vector<std::string> lines;
  std::vector<std::string> pending;
  for (const actionInfo& action : distinct) {
    pending.push_back(action.Name);
    const std::string line = joined(pending);
    if (line.size() + 1 > kActionLineLimit) {
      lines.push_back(line + ",");
      pending.clear();
    }
  }
  if (!pending.empty()) lines.push_back(joined(pending));
  return lines;
}

commandListInfo buildCommandListInfo(const command::Metadata& metadata) {
  commandListInfo info;
  info.Options = options::KeyToHelp();
  std::vector<actionInfo> actions;
  for (const auto& [groupName, group] : metadata.Groups) {
    for (const auto& [objectName, objectType] : group.ObjectTypes) {
      loadObjectType(info, actions, groupName, group, objectName, objectType);
    }
  }
  info.ActionLines = BuildActionLines(actions);
  addClientCommandsToCommandListInfo(info);
  return info;
}

}  // namespace zorv::help
