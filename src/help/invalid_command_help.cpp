#include "help/invalid_command_help.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "command/cache/cache.h"
#include "help/blocks.h"
#include "help/command_similarity.h"
#include "help/results.h"
#include "help/reusable_texts.h"
#include "storage/configuration/configuration.h"
#include "support/localize/localize.h"
#include "support/terminal/sanitize.h"
#include "terminal/printer/printer.h"

namespace zorv::help {
namespace {

constexpr std::size_t kMinimumSimilarityInput = 3;  // bytes of each typed word
constexpr double kMinimumActionSimilarity = 0.5;
constexpr std::size_t kMostSimilarShown = 5;

// "zorv ACTION QUALIFIEDTYPE", or "zorv ACTION" for the empty qualified type.
std::string commandCall(std::string_view action, std::string_view qualifiedType) {
  std::string call = "zorv ";
  call += action;
  if (!qualifiedType.empty()) {
    call += ' ';
    call += qualifiedType;
  }
  return call;
}

// What the walk over all visible commands collects.
struct CommandIndex {
  std::map<std::string, std::vector<std::string>> qualifiedTypesByAction;
  std::map<std::string, std::string> commandCallsToHelpSummary;
  std::set<std::string> substringMatches;  // call texts, in byte order
};

void addGroups(CommandIndex& index, const CommandGroups& groups, const std::string& action,
               const std::string& qualifiedType) {
  for (const auto& [groupName, group] : groups) {
    for (const auto& [objectName, objectType] : group.ObjectTypes) {
      const std::string qualified = command::JoinQualifiedType(groupName, objectName);
      for (const auto& [actionName, cmd] : objectType.Commands) {
        if (cmd.Hidden()) continue;
        index.qualifiedTypesByAction[actionName].push_back(qualified);
        const std::string call = commandCall(actionName, qualified);
        index.commandCallsToHelpSummary[call] = cmd.Summary();
        if (commandMatchesInput(groupName, objectName, actionName, action, cmd.Summary()) ||
            commandMatchesInput(groupName, objectName, actionName, qualifiedType, cmd.Summary())) {
          index.substringMatches.insert(call);
        }
      }
    }
  }
}

// A qualified type split at its first slash; the object part is absent
// without one.
struct TypeParts {
  std::string_view group;
  std::optional<std::string_view> object;
};

TypeParts splitParts(std::string_view qualifiedType) {
  const std::size_t slash = qualifiedType.find('/');
  if (slash == std::string_view::npos) return {qualifiedType, std::nullopt};
  return {qualifiedType.substr(0, slash), qualifiedType.substr(slash + 1)};
}

// From 0 to 2: the group parts compared, plus the object parts (or the typed
// group part against the object part when only one word was typed).
double typeScore(const TypeParts& typed, std::string_view qualifiedType) {
  const TypeParts candidate = splitParts(qualifiedType);
  double score = relativeDifference(typed.group, candidate.group);
  if (candidate.object) {
    score += relativeDifference(typed.object.value_or(typed.group), *candidate.object);
  }
  return score;
}

// The call texts of the commands most similar to what was typed, closest
// first; none when a typed word is too short or no action is similar enough.
std::vector<std::string> mostSimilarCommands(const CommandIndex& index, const std::string& action,
                                             const std::string& qualifiedType) {
  if (action.size() < kMinimumSimilarityInput || qualifiedType.size() < kMinimumSimilarityInput) {
    return {};
  }
  const std::vector<std::string>* bestTypes = nullptr;
  std::string_view bestAction;
  double bestSimilarity = 0;
  for (const auto& [name, types] : index.qualifiedTypesByAction) {
    const double similarity = relativeDifference(action, name);
    if (similarity < kMinimumActionSimilarity) continue;
    if (bestTypes == nullptr || similarity > bestSimilarity) {
      bestTypes = &types;
      bestAction = name;
      bestSimilarity = similarity;
    }
  }
  if (bestTypes == nullptr) return {};

  const TypeParts typed = splitParts(qualifiedType);
  std::vector<std::pair<double, std::string_view>> scored;
  for (const std::string& type : *bestTypes) {
    const double score = typeScore(typed, type);
    if (score > 0) scored.emplace_back(score, type);
  }
  std::stable_sort(scored.begin(), scored.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  if (scored.size() > kMostSimilarShown) scored.resize(kMostSimilarShown);

  std::vector<std::string> calls;
  for (const auto& entry : scored) calls.push_back(commandCall(bestAction, entry.second));
  return calls;
}

printer::Print makeCommandAndHelpSummaryTable(const std::vector<std::string>& calls,
                                              const std::map<std::string, std::string>& summaries) {
  std::vector<std::vector<std::string>> rows;
  for (const std::string& call : calls) {
    const auto it = summaries.find(call);
    rows.push_back({terminal::SanitizeText(call),
                    it == summaries.end() ? std::string() : terminal::SanitizeText(it->second)});
  }
  return printer::Table({localize::Sprintf(localize::HelpCommandTableHeaderColumnCommand),
                         localize::Sprintf(localize::HelpCommandTableHeaderColumnSummary)},
                        rows);
}

std::string buildOutput(const std::string& typed, const CommandIndex& index,
                        const std::vector<std::string>& similar) {
  // What was typed is shown, never executed by the terminal.
  const std::string typedCall = terminal::SanitizeText(typed);
  Lines lines;
  if (!index.substringMatches.empty()) {
    lines.push_back(
        printer::Localized(localize::HelpInvalidCommandCommandNotRecognizedAction, typedCall)
            .Error());
    lines.push_back(printer::EmptyText().Text());
    lines.push_back(printer::Localized(localize::HelpInvalidCommandTableHeader).Text());
    const std::vector<std::string> matches(index.substringMatches.begin(),
                                           index.substringMatches.end());
    lines.push_back(makeCommandAndHelpSummaryTable(matches, index.commandCallsToHelpSummary));
  } else {
    lines.push_back(
        printer::Localized(localize::HelpInvalidCommandCommandNothingMatched, typedCall).Error());
  }
  if (!similar.empty()) {
    lines.push_back(printer::EmptyText().Text());
    lines.push_back(printer::Localized(localize::HelpInvalidCommandMostSimilar).Text());
    lines.push_back(makeCommandAndHelpSummaryTable(similar, index.commandCallsToHelpSummary));
  }
  lines.push_back(printer::EmptyText().Text());
  lines.push_back(printer::Simple(makeReusableTexts().ShowHelpHint).Text());
  return printer::SPrintln(lines);
}

}  // namespace

result::RunResult BuildInvalidCommandHelp(const run::Context& ctx, const std::string& action,
                                          const std::string& qualifiedType,
                                          const CommandGroups& clientCommands) {
  const std::string serverURL = ctx.configuration.ServerURL();
  return BuildInvalidCommandHelp(action, qualifiedType,
                                 ctx.metadata.GetMetadataCachePreferred(serverURL), clientCommands);
}

result::RunResult BuildInvalidCommandHelp(const std::string& action,
                                          const std::string& qualifiedType,
                                          const usererr::Result<command::Metadata>& metadata,
                                          const CommandGroups& clientCommands) {
  if (!metadata.ok()) {
    Lines lines;
    lines.push_back(
        printer::Formatted("%s %s %s",
                           localize::Sprintf(localize::GeneratorInvalidCommandPrefix) + ":",
                           terminal::SanitizeText(action), terminal::SanitizeText(qualifiedType))
            .Text());
    lines.push_back(printer::EmptyText().Text());
    lines.push_back(printer::Simple(makeReusableTexts().ShowHelpHint).Text());
    return errorResult(printer::SPrintln(lines));
  }
  CommandIndex index;
  addGroups(index, metadata->Groups, action, qualifiedType);
  addGroups(index, clientCommands, action, qualifiedType);
  const std::vector<std::string> similar = mostSimilarCommands(index, action, qualifiedType);
  return failureResult(buildOutput(commandCall(action, qualifiedType), index, similar));
}

}  // namespace zorv::help
