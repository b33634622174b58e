#include "help/command_help.h"

#include <string>
#include <vector>

#include "command/execution/context.h"
#include "help/blocks.h"
#include "help/command_usage.h"
#include "help/links.h"
#include "help/results.h"
#include "support/client/client.h"
#include "support/localize/localize.h"
#include "support/terminal/sanitize.h"
#include "terminal/printer/printer.h"

namespace zorv::help {
namespace {

using Rows = std::vector<std::vector<std::string>>;

std::string joinedLines(const std::vector<std::string>& lines) {
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out += '\n';
    out += terminal::SanitizeText(lines[i]);
  }
  return out;
}

void emptyLine(Lines& lines) { lines.push_back(printer::EmptyText().Text()); }

// "    TEXT" for every entry.
void indent(Lines& lines, const std::vector<std::string>& entries) {
  for (const std::string& e : entries)
    lines.push_back(printer::Simple("    " + terminal::SanitizeText(e)).Text());
}

Lines compatibleDescription(const command::Definition& definition) {
  return {printer::Simple(terminal::SanitizeText(definition.Help.Summary) + ".").Text(),
          printer::EmptyText().Text(),
          printer::Localized(localize::GeneratorCommandHelpUpdateNotice).Text(),
          printer::Simple("    " + terminal::SanitizeText(definition.Compatibility.Message)).Text(),
          printer::Simple("    " + localize::Sprintf(localize::GeneratorDownloadClientLinkLabel,
                                                     std::string(kDownloadClientLink)))
              .Text()};
}

// "(Experimental) SUMMARY." or "SUMMARY." as Info; nothing for a command
// without summary that is not experimental.
void buildSummaryLine(Lines& lines, const command::Help& help) {
  const std::string summary = terminal::SanitizeText(help.Summary);
  if (help.Experimental) {
    const std::string text = summary.empty() ? "(Experimental)" : "(Experimental) " + summary + ".";
    lines.push_back(printer::Simple(text).Text());
  } else if (!summary.empty()) {
    lines.push_back(printer::Formatted("%s.", summary).Info());
  }
}

std::string buildLefthandItemForParameterList(const command::Parameter& parameter) {
  std::string symbol = terminal::SanitizeText(parameter.Help.ValueSymbol);
  if (parameter.Positional) return symbol;
  std::string keys;
  for (const std::string& key : parameter.Keys) {
    if (!keys.empty()) keys += ",";
    keys += terminal::SanitizeText(key);
  }
  if (keys.empty()) return symbol;
  return symbol.empty() ? keys : keys + " " + symbol;
}

Rows buildParameterHelpLines(const command::Execution& execution) {
  Rows rows;
  for (const auto& [name, parameter] : ParametersInIndexOrder(execution.Definition())) {
    if (parameter->Help.Hidden) continue;
    const std::string left = buildLefthandItemForParameterList(*parameter);
    if (left.empty()) continue;
    std::string right = joinedLines(parameter->Help.Description);
    if (!command::IsUserInputRequired(*parameter)) {
      right = localize::Sprintf(localize::ClientcommandsHelpOptional) + " " + right;
    }
    if (command::HasContextVariableSettableByTarget(*parameter) && execution.Action() != "target") {
      right += " " + localize::Sprintf(localize::AutocompleteParamWithTargetRefOptional,
                                       terminal::SanitizeText(parameter->Help.ValueSymbol));
    }
    rows.push_back({left, right});
  }
  return rows;
}

void buildParameterSection(Lines& lines, const command::Execution& execution) {
  const command::Definition& definition = execution.Definition();
  if (definition.Parameters.empty()) return;
  const Rows rows = buildParameterHelpLines(execution);
  if (rows.empty()) return;
  emptyLine(lines);
  lines.push_back(printer::Localized(definition.Parameters.size() == 1
                                         ? localize::ClientcommandsHelpParameter
                                         : localize::ClientcommandsHelpParameters)
                      .Text());
  lines.push_back(
      printer::Table({localize::Sprintf(localize::GeneratorGeneralTableHeaderParameter),
                      localize::Sprintf(localize::GeneratorGeneralTableHeaderDescription)},
                     rows));
}

void buildDocumentationSection(Lines& lines, const command::Help& help) {
  if (help.FurtherDocumentation.empty()) return;
  emptyLine(lines);
  lines.push_back(printer::Localized(localize::ClientcommandsHelpFurtherDocumentation).Text());
  Rows rows;
  for (const command::DescriptionAndLink& d : help.FurtherDocumentation) {
    rows.push_back({terminal::SanitizeText(d.Description), terminal::SanitizeText(d.Link)});
  }
  lines.push_back(printer::Table({localize::Sprintf(localize::GeneratorGeneralTableHeaderAction),
                                  localize::Sprintf(localize::GeneratorGeneralTableHeaderLink)},
                                 rows));
}

Lines supportedDescription(const command::Execution& execution) {
  const command::Help& help = execution.Definition().Help;
  Lines lines;
  buildSummaryLine(lines, help);
  if (!help.Description.empty()) {
    emptyLine(lines);
    lines.push_back(printer::Simple(joinedLines(help.Description)).Text());
  }
  if (!help.Warning.empty()) {
    emptyLine(lines);
    lines.push_back(printer::Localized(localize::ClientcommandsHelpWarning,
                                       terminal::SanitizeText(help.Warning))
                        .Text());
  }
  buildParameterSection(lines, execution);
  buildDocumentationSection(lines, help);
  if (!help.Examples.empty()) {
    emptyLine(lines);
    lines.push_back(printer::Localized(help.Examples.size() == 1
                                           ? localize::ClientcommandsHelpExample
                                           : localize::ClientcommandsHelpExamples)
                        .Text());
    indent(lines, help.Examples);
  }
  if (!help.SeeAlso.empty()) {
    emptyLine(lines);
    lines.push_back(printer::Localized(localize::ClientcommandsHelpSeeAlso).Text());
    indent(lines, help.SeeAlso);
  }
  if (!help.Tips.empty()) {
    std::vector<std::string> tips;
    for (const std::string& tip : help.Tips) tips.push_back(terminal::SanitizeText(tip));
    tipsBox(lines, tips);
  }
  // Without a summary line the page goes on with the first section's text.
  if (!lines.empty() && lines.front().text.text().empty()) lines.erase(lines.begin());
  return lines;
}

}  // namespace

std::string buildCommandDescription(const command::Execution& execution) {
  const command::Definition& definition = execution.Definition();
  switch (definition.Compatibility.Kind) {
    case command::CompatibilityKind::Compatible:
      return printer::SPrintln(compatibleDescription(definition));
    case command::CompatibilityKind::NotSupported:
    case command::CompatibilityKind::Discontinued:
      return "";
    case command::CompatibilityKind::Unrestricted:
      break;
  }
  return printer::SPrintln(supportedDescription(execution));
}

result::RunResult BuildCommandHelp(const command::Execution& execution) {
  Lines lines = {printer::Simple(client::ProductAndVersion()).Title(), printer::EmptyText().Text(),
                 printer::Simple(buildCommandUsage(execution)).Text()};
  const std::string description = buildCommandDescription(execution);
  if (!description.empty()) {
    lines.push_back(printer::EmptyText().Text());
    lines.push_back(printer::Simple(description).Text());
  }
  return successResult(printer::SPrintln(lines));
}

}  // namespace zorv::help
