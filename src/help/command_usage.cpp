#include "help/command_usage.h"

#include <algorithm>

#include "help/links.h"
#include "help/reusable_texts.h"
#include "support/localize/localize.h"
#include "support/terminal/sanitize.h"
#include "terminal/printer/printer.h"

namespace zorv::help {
namespace {

// "Usage: This command is not available for your client."
printer::Print notAvailableUsageLine() {
  return printer::Localized(
             localize::GeneratorUsage,
             localize::Sprintf(localize::ClientcommandsHelpCommandNotAvailableForClient))
      .Text();
}

std::string discontinuedUsage(const command::Compatibility& compatibility) {
  return printer::SPrintln({notAvailableUsageLine(), printer::EmptyText().Text(),
                            printer::Simple(terminal::SanitizeText(compatibility.Message)).Info()});
}

std::string notSupportedUsage(const command::Compatibility& compatibility) {
  const std::string downloadLink = localize::Sprintf(localize::GeneratorDownloadClientLinkLabel,
                                                     std::string(kDownloadClientLink));
  return printer::SPrintln(
      {notAvailableUsageLine(), printer::EmptyText().Text(),
       printer::Localized(localize::GeneratorCommandHelpUpdateNotice).Text(),
       printer::Simple("    " + terminal::SanitizeText(compatibility.Message)).Text(),
       printer::Simple("    " + downloadLink).Text()});
}

// The key and the value symbol of a named parameter, or the value symbol of
// the positional one.
std::string usageIdentifier(const command::Parameter& parameter) {
  std::string symbol = terminal::SanitizeText(parameter.Help.ValueSymbol);
  if (parameter.Positional || parameter.Keys.empty()) return symbol;
  std::string key = terminal::SanitizeText(parameter.Keys.front());
  if (symbol.empty()) return key;
  return key + " " + symbol;
}

// The identifier as it is; in brackets when the parameter is optional. Empty
// when there is nothing to show (no value symbol and no key).
std::string buildUsageItem(const command::Parameter& parameter) {
  std::string identifier = usageIdentifier(parameter);
  if (identifier.empty() || command::IsUserInputRequired(parameter)) return identifier;
  return printer::Formatted("[%s]", identifier).Text().String();
}

}  // namespace

std::vector<std::pair<std::string, const command::Parameter*>> ParametersInIndexOrder(
    const command::Definition& definition) {
  std::vector<std::pair<std::string, const command::Parameter*>> ordered;
  for (const auto& [name, parameter] : definition.Parameters)
    ordered.emplace_back(name, &parameter);
  // The map hands them out in name order; a stable sort keeps it among equal indices.
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const auto& a, const auto& b) { return a.second->Index < b.second->Index; });
  return ordered;
}

std::string buildCommandUsage(const command::Execution& execution) {
  const command::Definition& definition = execution.Definition();
  if (definition.Compatibility.Kind == command::CompatibilityKind::Discontinued) {
    return discontinuedUsage(definition.Compatibility);
  }
  if (definition.Compatibility.Kind == command::CompatibilityKind::NotSupported) {
    return notSupportedUsage(definition.Compatibility);
  }
  const reusableTexts texts = makeReusableTexts();
  const std::string command = printer::Simple(texts.ZorvExecutableName + " [OPTIONS] " +
                                              terminal::SanitizeText(execution.Action()))
                                  .Text()
                                  .String();
  std::string usage = printer::Localized(localize::GeneratorUsage, command).Text().String();
  if (!execution.QualifiedType().empty())
    usage += " " + terminal::SanitizeText(execution.QualifiedType());
  for (const auto& [name, parameter] : ParametersInIndexOrder(definition)) {
    if (parameter->Help.Hidden) continue;
    const std::string item = buildUsageItem(*parameter);
    if (!item.empty()) usage += " " + item;
  }
  return usage;
}

}  // namespace zorv::help
