#include "help/general_help.h"

#include <string>
#include <vector>

#include "help/blocks.h"
#include "help/command_list_info.h"
#include "help/results.h"
#include "help/reusable_texts.h"
#include "support/localize/localize.h"
#include "terminal/printer/printer.h"

namespace zorv::help {
namespace {

using Rows = std::vector<std::vector<std::string>>;

std::string entry(const localize::Entry& e) { return localize::Sprintf(e); }

printer::Print actionDescriptionTable(const Rows& rows) {
  return printer::Table({entry(localize::GeneratorGeneralTableHeaderAction),
                         entry(localize::GeneratorGeneralTableHeaderDescription)},
                        rows);
}

void clientCommandTable(Lines& lines, const commandListInfo& info) {
  Rows rows;
  for (const clientCommandInfo& c : info.ClientCommands) rows.push_back({c.Name, c.Summary});
  lines.push_back(actionDescriptionTable(rows));
}

// The example help calls, from the first object type and its first command;
// left out when no server command is visible.
void exampleSection(Lines& lines, const commandListInfo& info, const reusableTexts& texts) {
  if (info.GroupInfos.empty()) return;
  const groupInfo& first = info.GroupInfos.front();
  const std::string& g = first.Name;
  const std::string& o = first.ObjectType;
  const std::string& a = first.Commands.front().Action;
  const std::string& help = texts.ZorvHelpDirective;
  const auto call = [&](const std::string& what) {
    return printer::Formatted("%s %s", help, what).text();
  };
  const std::string qualified = printer::Formatted("%s/%s", g, o).text();
  lines.push_back(printer::EmptyText().Text());
  lines.push_back(printer::Localized(localize::GeneratorGeneralHelpExampleHeader).Text());
  lines.push_back(actionDescriptionTable({
      {call(a), localize::Sprintf(localize::GeneratorGeneralHelpExampleAction, a)},
      {call(g), localize::Sprintf(localize::GeneratorGeneralHelpExampleGroup, g)},
      {call(qualified), localize::Sprintf(localize::GeneratorGeneralHelpExampleObject, o)},
      {call(a + " " + qualified), entry(localize::GeneratorGeneralHelpExampleCommand)},
      {call("all"), entry(localize::GeneratorGeneralHelpExampleAllCommands)},
  }));
}

// Title and usage, the general help header, an empty line and the header
// of the first section.
void pageHead(Lines& lines, const reusableTexts& texts, const localize::Entry& section) {
  printerTitleAndUsage(lines, texts.Usage);
  lines.push_back(printer::Simple(texts.GeneralHelpHeader).Text());
  lines.push_back(printer::EmptyText().Text());
  lines.push_back(printer::Localized(section).Text());
}

std::string buildGeneralHelpLines(const command::Metadata& metadata, bool loginTip) {
  const commandListInfo info = buildCommandListInfo(metadata);
  const reusableTexts texts = makeReusableTexts();
  Lines lines;
  pageHead(lines, texts, localize::GeneratorGeneralHelpActionsHeader);
  Rows actionRows;
  for (const std::string& line : info.ActionLines) actionRows.push_back({line});
  lines.push_back(printer::Table({entry(localize::GeneratorGeneralTableHeaderAction)}, actionRows));

  lines.push_back(printer::EmptyText().Text());
  lines.push_back(printer::Localized(localize::GeneratorGeneralHelpGroupsHeader).Text());
  Rows groupRows;
  for (size_t i = 0; i < info.GroupInfos.size(); ++i) {
    const groupInfo& g = info.GroupInfos[i];
    if (i > 0 && info.GroupInfos[i - 1].Name == g.Name) continue;
    groupRows.push_back({g.Name, g.Summary});
  }
  lines.push_back(actionDescriptionTable(groupRows));

  exampleSection(lines, info, texts);

  lines.push_back(printer::EmptyText().Text());
  lines.push_back(printer::Localized(localize::GeneratorGeneralActions).Text());
  clientCommandTable(lines, info);
  buildOptionList(lines, info.Options);
  documentationBlock(lines, texts);
  if (loginTip) tipsBox(lines, {texts.LoginHint});
  return printer::SPrintln(lines);
}

std::string buildCommandListHelp(const command::Metadata& metadata, bool loginTip) {
  const commandListInfo info = buildCommandListInfo(metadata);
  const reusableTexts texts = makeReusableTexts();
  Lines lines;
  pageHead(lines, texts, localize::GeneratorGeneralActions);
  clientCommandTable(lines, info);
  for (const groupInfo& g : info.GroupInfos) {
    lines.push_back(printer::EmptyText().Text());
    lines.push_back(printer::Formatted("%s \"%s/%s\"", entry(localize::GeneratorActionsForPrefix),
                                       g.Name, g.ObjectType)
                        .Text());
    Rows rows;
    for (const commandInfo& c : g.Commands) {
      rows.push_back({Marked(c.Compatibility, c.Action, texts),
                      c.Experimental
                          ? localize::Sprintf(localize::HelpExperimentalPrefix, c.Summary)
                          : c.Summary});
    }
    lines.push_back(actionDescriptionTable(rows));
  }
  buildOptionList(lines, info.Options);
  documentationBlock(lines, texts);
  const std::string typeSymbolHint =
      localize::Sprintf(localize::GeneratorTypeSymbolHint,
                        texts.ZorvHelpDirective + " " + "ACTION" + " " + "GROUP/OBJECT");
  if (loginTip) {
    tipsBox(lines, {texts.LoginHint, typeSymbolHint});
  } else {
    tipsBox(lines, {typeSymbolHint});
  }
  lines.push_back(UpdateClientWarningLine(info.HasCompatibleCommands, info.HasNotSupportedCommands,
                                          texts, true));
  return printer::SPrintln(lines);
}

}  // namespace

result::RunResult BuildGeneralHelp(const command::Metadata& metadata) {
  return successResult(buildGeneralHelpLines(metadata, false));
}

result::RunResult BuildGeneralHelpWithLoginTip(const command::Metadata& metadata) {
  return successResult(buildGeneralHelpLines(metadata, true));
}

result::RunResult BuildCommandListHelp(const command::Metadata& metadata) {
  return successResult(buildCommandListHelp(metadata, false));
}

result::RunResult BuildCommandListHelpWithLoginTip(const command::Metadata& metadata) {
  return successResult(buildCommandListHelp(metadata, true));
}

}  // namespace zorv::help
