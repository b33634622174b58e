#include "help/overview_pages.h"

#include <algorithm>
#include <vector>

#include "command/clientregistry/registry.h"
#include "help/blocks.h"
#include "help/command_list_info.h"
#include "help/results.h"
#include "help/reusable_texts.h"
#include "support/localize/localize.h"
#include "support/terminal/sanitize.h"
#include "terminal/printer/printer.h"

namespace zorv::help {
namespace {

using Rows = std::vector<std::vector<std::string>>;

struct objecttypeInfo {
  std::string QualifiedType;
  std::vector<commandInfo> Commands;
};

struct groupHelpInfo {
  std::string Name;
  std::vector<objecttypeInfo> ObjectTypeInfos;
  bool HasCompatibleCommands = false;
  bool HasNotSupportedCommands = false;
};

struct objectHelpInfo {
  std::string QualifiedObjectType;
  std::vector<commandInfo> CommandInfos;
  bool HasCompatibleCommands = false;
  bool HasNotSupportedCommands = false;
};

struct actionHelpItem {
  std::string ObjectType;
  std::string Summary;
  command::CompatibilityKind Compatibility = command::CompatibilityKind::Unrestricted;
};

struct actionHelpInfo {
  std::string Action;
  std::vector<actionHelpItem> Items;
  bool HasCompatibleCommands = false;
  bool HasNotSupportedCommands = false;
};

template <typename Info>
void noteMode(Info& info, command::CompatibilityKind mode) {
  if (mode == command::CompatibilityKind::Compatible) info.HasCompatibleCommands = true;
  if (mode == command::CompatibilityKind::NotSupported) info.HasNotSupportedCommands = true;
}

// The four-character prefix of an example line.
std::string examplePrefix(command::CompatibilityKind mode, const reusableTexts& texts) {
  if (mode == command::CompatibilityKind::Compatible) return texts.CompatibleMarkerWithIndent;
  if (mode == command::CompatibilityKind::NotSupported) return texts.NotSupportedMarkerWithIndent;
  return "    ";
}

std::string call(const std::string& program, const std::string& action, const std::string& type) {
  return printer::Formatted("%s %s %s", program, action, type).text();
}

printer::Print commandSummaryTable(const Rows& rows) {
  return printer::Table({localize::Sprintf(localize::HelpCommandTableHeaderColumnCommand),
                         localize::Sprintf(localize::HelpCommandTableHeaderColumnSummary)},
                        rows);
}

void emptyLine(Lines& lines) { lines.push_back(printer::EmptyText().Text()); }
void text(Lines& lines, std::string t) { lines.push_back(printer::Simple(std::move(t)).Text()); }

groupHelpInfo buildGroupHelpInfo(const std::string& name, const commandListInfo& list) {
  groupHelpInfo info{name, {}, false, false};
  for (const groupInfo& g : list.GroupInfos) {
    if (g.Name != name) continue;
    info.ObjectTypeInfos.push_back({QualifiedTypeOf(g.Name, g.ObjectType), g.Commands});
    for (const commandInfo& c : g.Commands) noteMode(info, c.Compatibility);
  }
  return info;
}

objectHelpInfo buildObjectHelpInfo(const std::string& group, const std::string& objectType,
                                   const commandListInfo& list) {
  objectHelpInfo info{QualifiedTypeOf(group, objectType), {}, false, false};
  for (const groupInfo& g : list.GroupInfos) {
    if (g.Name != group || g.ObjectType != objectType) continue;
    info.CommandInfos = g.Commands;
    for (const commandInfo& c : g.Commands) noteMode(info, c.Compatibility);
  }
  return info;
}

actionHelpInfo buildActionHelpInfo(const std::string& action, const commandListInfo& list) {
  actionHelpInfo info{action, {}, false, false};
  for (const groupInfo& g : list.GroupInfos) {
    for (const commandInfo& c : g.Commands) {
      if (c.Action != action) continue;
      info.Items.push_back({QualifiedTypeOf(g.Name, g.ObjectType), c.Summary, c.Compatibility});
      noteMode(info, c.Compatibility);
    }
  }
  // addClientCommandsToActionHelpInfo
  const clientcommands::ClientMetadata registry = clientcommands::GetClientCommands();
  for (const auto& [objectName, objectType] : registry.GetObjectTypes()) {
    const auto cmd = objectType.Commands.find(action);
    if (cmd != objectType.Commands.end())
      info.Items.push_back(
          {objectName, cmd->second.Summary(), command::CompatibilityKind::Unrestricted});
  }
  std::stable_sort(
      info.Items.begin(), info.Items.end(),
      [](const actionHelpItem& a, const actionHelpItem& b) { return a.ObjectType < b.ObjectType; });
  return info;
}

}  // namespace

result::RunResult BuildGroupHelp(const std::string& group, const command::Metadata& metadata) {
  const reusableTexts texts = makeReusableTexts();
  const groupHelpInfo info =
      buildGroupHelpInfo(terminal::SanitizeText(group), buildCommandListInfo(metadata));
  Lines lines;
  printerTitleAndUsage(lines, texts.Usage);
  lines.push_back(printer::Localized(localize::GeneratorGroupHelpHeader, group).Text());
  Rows rows;
  for (const objecttypeInfo& o : info.ObjectTypeInfos) {
    std::string actions;
    for (const commandInfo& c : o.Commands) {
      if (!actions.empty()) actions += ", ";
      actions += Marked(c.Compatibility, c.Action, texts);
    }
    rows.push_back({o.QualifiedType, actions});
  }
  lines.push_back(printer::Table({"GROUP/OBJECT", "ACTIONS"}, rows));
  if (!info.ObjectTypeInfos.empty()) {
    const objecttypeInfo& first = info.ObjectTypeInfos.front();
    const commandInfo& c = first.Commands.front();
    const std::string& q = first.QualifiedType;
    emptyLine(lines);
    lines.push_back(printer::Localized(localize::GeneratorGroupHelpExampleHeader).Text());
    text(lines, printer::Formatted("%s%s %s %s", examplePrefix(c.Compatibility, texts),
                                   texts.ZorvExecutableName, c.Action, q)
                    .text());
    emptyLine(lines);
    lines.push_back(printer::Localized(localize::GeneratorGroupHelpExampleCommandsHeader).Text());
    text(lines, printer::Formatted("    %s %s", texts.ZorvHelpDirective, q).text());
    text(lines, "    " + call(texts.ZorvHelpDirective, c.Action, q));
  }
  lines.push_back(UpdateClientWarningLine(info.HasCompatibleCommands, info.HasNotSupportedCommands,
                                          texts, true));
  return successResult(printer::SPrintln(lines));
}

result::RunResult BuildObjectHelp(const std::string& group, const std::string& objectType,
                                  const command::Metadata& metadata) {
  const reusableTexts texts = makeReusableTexts();
  const objectHelpInfo info =
      buildObjectHelpInfo(terminal::SanitizeText(group), terminal::SanitizeText(objectType),
                          buildCommandListInfo(metadata));
  const std::string& q = info.QualifiedObjectType;
  Lines lines;
  printerTitleAndUsage(lines, texts.Usage);
  lines.push_back(printer::Localized(localize::GeneratorObjectHelpHeader, q).Text());
  Rows rows;
  for (const commandInfo& c : info.CommandInfos) {
    rows.push_back(
        {Marked(c.Compatibility, call(texts.ZorvExecutableName, c.Action, q), texts), c.Summary});
  }
  lines.push_back(commandSummaryTable(rows));
  if (!info.CommandInfos.empty()) {
    const commandInfo& c = info.CommandInfos.front();
    emptyLine(lines);
    text(lines, texts.ObjectHelpExampleHeader);
    text(lines,
         examplePrefix(c.Compatibility, texts) + call(texts.ZorvExecutableName, c.Action, q));
    emptyLine(lines);
    text(lines, texts.HelpExampleCmdHeader);
    text(lines, "    " + call(texts.ZorvHelpDirective, c.Action, q));
  }
  lines.push_back(UpdateClientWarningLine(info.HasCompatibleCommands, info.HasNotSupportedCommands,
                                          texts, false));
  return successResult(printer::SPrintln(lines));
}

result::RunResult BuildClientObjectHelp(const std::string& objectType) {
  const reusableTexts texts = makeReusableTexts();
  const clientcommands::ClientMetadata registry = clientcommands::GetClientCommands();
  std::vector<std::pair<int, std::string>> commands;  // Index, action
  Rows rows;
  if (const auto* listed = registry.listCommands(objectType)) {
    std::vector<std::pair<int, std::pair<std::string, std::string>>> ordered;
    for (const auto& [action, cmd] : *listed)
      ordered.push_back({cmd.Index(), {action, cmd.Summary()}});
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [index, entry] : ordered) {
      commands.emplace_back(index, entry.first);
      rows.push_back({call(texts.ZorvExecutableName, entry.first, objectType), entry.second});
    }
  }
  Lines lines;
  printerTitleAndUsage(
      lines, printer::Formatted(localize::Sprintf(localize::GeneratorUsage,
                                                  std::string("zorv [OPTIONS] ACTION %q PARAMS")),
                                objectType)
                 .text());
  lines.push_back(printer::Localized(localize::GeneratorClientObjectHelpHeader, objectType).Text());
  lines.push_back(commandSummaryTable(rows));
  if (!commands.empty()) {
    const std::string& first = commands.front().second;
    emptyLine(lines);
    text(lines, texts.ObjectHelpExampleHeader);
    text(lines, "    " + call(texts.ZorvExecutableName, first, objectType));
    emptyLine(lines);
    text(lines, texts.HelpExampleCmdHeader);
    text(lines, "    " + call(texts.ZorvHelpDirective, first, objectType));
  }
  return successResult(printer::SPrintln(lines));
}

result::RunResult BuildActionHelp(const std::string& action, const command::Metadata& metadata) {
  const reusableTexts texts = makeReusableTexts();
  const std::string name = terminal::SanitizeText(action);
  const actionHelpInfo info = buildActionHelpInfo(name, buildCommandListInfo(metadata));
  Lines lines;
  printerTitleAndUsage(lines, texts.Usage);
  lines.push_back(printer::Localized(localize::GeneratorActionHelpHeader, action).Text());
  Rows rows;
  for (const actionHelpItem& item : info.Items) {
    rows.push_back(
        {Marked(item.Compatibility, call(texts.ZorvExecutableName, name, item.ObjectType), texts),
         item.Summary});
  }
  lines.push_back(commandSummaryTable(rows));
  if (!info.Items.empty()) {
    emptyLine(lines);
    text(lines, texts.HelpExampleCmdHeader);
    text(lines, "    " + call(texts.ZorvHelpDirective, name, info.Items.front().ObjectType));
  }
  lines.push_back(UpdateClientWarningLine(info.HasCompatibleCommands, info.HasNotSupportedCommands,
                                          texts, false));
  return successResult(printer::SPrintln(lines));
}

}  // namespace zorv::help
