#include "help/dispatch.h"

#include <algorithm>

#include "command/cache/cache.h"
#include "command/clientregistry/registry.h"
#include "command/execution/execution.h"
#include "help/command_help.h"
#include "help/general_help.h"
#include "help/overview_pages.h"
#include "protocol/user_agent.h"
#include "storage/configuration/configuration.h"
#include "support/localize/localize.h"
#include "support/terminal/sanitize.h"
#include "support/usererr/usererr.h"
#include "terminal/printer/stream.h"

namespace zorv::help {
namespace {

constexpr std::string_view kSupportComponent = "OST-ZORV-SUPPORT";

bool named(const std::string& word, const std::string& name,
           const std::vector<std::string>& aliases) {
  return word == name || std::find(aliases.begin(), aliases.end(), word) != aliases.end();
}

// GROUP/OBJECT: both parts, cut at the first "/"; nothing unless there are
// exactly two parts.
std::optional<std::pair<std::string, std::string>> splitQualifiedType(const std::string& word) {
  const size_t slash = word.find('/');
  if (slash == std::string::npos) return std::nullopt;
  return std::make_pair(word.substr(0, slash), word.substr(slash + 1));
}

const std::string* firstWordIsGroupOrGroupAlias(const command::Metadata& metadata,
                                                const std::string& first) {
  if (first.empty()) return nullptr;
  for (const auto& [name, group] : metadata.Groups) {
    if (named(first, name, group.Aliases)) return &name;
  }
  return nullptr;
}

std::optional<std::pair<std::string, std::string>> firstWordIsQualifiedObjectTypeOrAlias(
    const command::Metadata& metadata, const std::string& first) {
  const auto parts = splitQualifiedType(first);
  if (!parts || parts->first.empty() || parts->second.empty()) return std::nullopt;
  for (const auto& [groupName, group] : metadata.Groups) {
    if (!named(parts->first, groupName, group.Aliases)) continue;
    for (const auto& [objectName, objectType] : group.ObjectTypes) {
      if (named(parts->second, objectName, objectType.Aliases)) {
        return std::make_pair(groupName, objectName);
      }
    }
  }
  return std::nullopt;
}

bool firstWordIsClientCommandObjectType(const clientcommands::ClientMetadata& registry,
                                        const std::string& first) {
  return !first.empty() && registry.GetObjectTypes().count(first) > 0;
}

// The execution of the client command of the action with the object type,
// else of the action alone.
std::optional<command::Execution> getClientCommand(const clientcommands::ClientMetadata& registry,
                                                   const std::vector<std::string>& words) {
  const auto make = [&](const std::string& objectType) -> std::optional<command::Execution> {
    const command::Definition* definition = registry.findClientCommand(words[0], objectType);
    if (definition == nullptr) return std::nullopt;
    return command::NewCommandExecution(words[0], objectType, true, *definition);
  };
  if (words.size() >= 2) {
    if (auto exec = make(words[1])) return exec;
  }
  return make("");
}

bool isAction(const command::Metadata& metadata, const std::string& word) {
  for (const auto& [groupName, group] : metadata.Groups) {
    for (const auto& [objectName, objectType] : group.ObjectTypes) {
      if (objectType.Commands.count(word) > 0) return true;
    }
  }
  return false;
}

bool isClientCommand(const clientcommands::ClientMetadata& registry, const std::string& word) {
  for (const auto& [objectName, objectType] : registry.GetObjectTypes()) {
    if (objectType.Commands.count(word) > 0) return true;
  }
  return false;
}

result::RunResult showMissingOrNotExistingGroupHelp(const std::string& word, bool groupProvided,
                                                    std::vector<std::string> qualifiedTypes) {
  std::sort(qualifiedTypes.begin(), qualifiedTypes.end());
  const std::string separator = " " + localize::Sprintf(localize::HelpOrSeparator) + " ";
  std::string uses;
  for (size_t i = 0; i < qualifiedTypes.size(); ++i) {
    if (i > 0) uses += separator;
    uses += "'zorv help " + terminal::SanitizeText(qualifiedTypes[i]) + "'";
  }
  const usererr::Error error =
      groupProvided ? usererr::NewFailure(localize::HelpObjectNotexistingGroup, word, uses)
                    : usererr::NewFailure(localize::HelpObjectMissingGroup,
                                          terminal::SanitizeText(word), uses);
  return result::Error(error).Build();
}

// The no-help-available answer for an object type named without its group
// or with a group that does not exist; nothing when no object type has
// that name.
std::optional<result::RunResult> firstWordIsObjecttypeWithMissingOrNonExistingGroup(
    const command::Metadata& metadata, const std::string& first) {
  if (first.empty()) return std::nullopt;
  const auto parts = splitQualifiedType(first);
  const bool groupProvided = parts.has_value();
  const std::string candidate = groupProvided ? parts->second : first;
  std::vector<std::string> qualifiedTypes;
  for (const auto& [groupName, group] : metadata.Groups) {
    for (const auto& [objectName, objectType] : group.ObjectTypes) {
      if (named(candidate, objectName, objectType.Aliases)) {
        qualifiedTypes.push_back(command::JoinQualifiedType(groupName, objectName));
      }
    }
  }
  if (qualifiedTypes.empty()) return std::nullopt;
  return showMissingOrNotExistingGroupHelp(first, groupProvided, std::move(qualifiedTypes));
}

}  // namespace

std::optional<result::RunResult> ShowParameterizedHelp(const command::Metadata& metadata,
                                                       const std::vector<std::string>& words) {
  const std::string first = words.empty() ? std::string() : words.front();
  if (const std::string* group = firstWordIsGroupOrGroupAlias(metadata, first)) {
    return BuildGroupHelp(*group, metadata);
  }
  if (auto object = firstWordIsQualifiedObjectTypeOrAlias(metadata, first)) {
    return BuildObjectHelp(object->first, object->second, metadata);
  }
  const clientcommands::ClientMetadata registry = clientcommands::GetClientCommands();
  if (firstWordIsClientCommandObjectType(registry, first)) return BuildClientObjectHelp(first);
  if (words.size() >= 2) {
    const command::CommandLookup lookup = metadata.FindCommand(words[0], words[1]);
    if (lookup.error) return result::Error(*lookup.error).Build();
    if (lookup.found) {
      auto exec = command::GetCommandForExecution(metadata, words[0], words[1]);
      if (!exec.ok()) return result::Error(exec.error()).Build();
      if (exec->has_value()) return BuildCommandHelp(**exec);
    }
  }
  if (!words.empty()) {
    if (auto exec = getClientCommand(registry, words)) return BuildCommandHelp(*exec);
  }
  if (!first.empty() && (isAction(metadata, first) || isClientCommand(registry, first))) {
    return BuildActionHelp(first, metadata);
  }
  return firstWordIsObjecttypeWithMissingOrNonExistingGroup(metadata, first);
}

namespace {

bool loggedIn(const configuration::Reader& config) { return !config.SessionID().empty(); }

// Whether "help ACTION TYPE" may be the help of one command, which needs
// only the group that TYPE names: the action word is no group or alias of
// the cached catalogue, no qualified type and no client command's object
// type, each of which has a page of its own (ShowParameterizedHelp).
bool mayBeOneCommand(const run::Context& ctx, const std::vector<std::string>& words) {
  const std::string& first = words[0];
  return !first.empty() && first.find('/') == std::string::npos &&
         !firstWordIsClientCommandObjectType(clientcommands::GetClientCommands(), first) &&
         !ctx.metadata.CachedGroupMayBeNamed(first);
}

// The help page of the command that the first two words name in a
// catalogue that may hold only its group; nothing when they name none.
std::optional<result::RunResult> oneCommandHelp(const command::Metadata& metadata,
                                                const std::vector<std::string>& words) {
  const command::CommandLookup lookup = metadata.FindCommand(words[0], words[1]);
  if (!lookup.found || lookup.error) return std::nullopt;
  auto exec = command::GetCommandForExecution(metadata, words[0], words[1]);
  if (!exec.ok() || !exec->has_value()) return std::nullopt;
  return BuildCommandHelp(**exec);
}

// The error when no catalogue can be had at all: what the first error shows,
// that help could not be obtained and, for the default server, whom to ask.
result::RunResult helpFailed(const usererr::Error& first, const std::string& serverURL) {
  usererr::ErrorBuilder builder = usererr::NewErrorBuilder();
  builder.OutputLineS(result::Error(first).Build().ErrorText())
      .OutputLineS("")
      .OutputLine(localize::AppHelpFailed);
  if (serverURL == configuration::DefaultServerURL()) {
    builder.OutputLineS("").OutputLinef(localize::AppServerProblemHint,
                                        std::string(kSupportComponent));
  }
  if (first.CausePtr()) builder.Cause(first.CausePtr());
  return result::Error(builder.Error()).Build();
}

}  // namespace

result::RunResult ShowExplicitHelp(const run::Context& ctx, const std::vector<std::string>& words,
                                   bool all) {
  // The cached catalogue stands in for a server that cannot be reached, not
  // for requests this run cannot make at all.
  if (usererr::MaybeError refused = protocol::CheckUserAgent()) {
    return result::Error(*refused).Build();
  }
  const configuration::Reader& config = ctx.configuration;
  const std::string serverURL = config.ServerURL();
  // The help of one command reads only the group of its type from the
  // cache, so its cost does not grow with the catalogue.
  const bool oneCommand = !all && words.size() >= 2 && mayBeOneCommand(ctx, words);
  command::cache::MetadataOrCached got =
      oneCommand ? ctx.metadata.GetMetadataOrCachedFor(serverURL, words[1])
                 : ctx.metadata.GetMetadataOrCached(serverURL);
  if (got.serverError) {
    if (!got.metadata.ok()) return helpFailed(*got.serverError, serverURL);
    printer::Fprintln(printer::Stderr(),
                      localize::Sprintf(localize::AppHelpUsingCacheSuffix,
                                        localize::Sprintf(localize::AppHelpFailed)));
  }
  const bool fromServer = !got.serverError;
  usererr::Result<command::Metadata>& metadata = got.metadata;
  if (got.narrowed) {
    if (auto page = oneCommandHelp(*metadata, words)) return std::move(*page);
    // Any other page is made from the whole cached catalogue, which the
    // server has just confirmed or could not be asked about.
    metadata = ctx.metadata.GetCachedMetadata();
    if (!metadata.ok()) return result::Error(metadata.error()).Build();
  }
  if (!words.empty() && !all) {
    // A definition of the cached catalogue that does not decode is fetched
    // once more from the server, as before running a command.
    if (fromServer && words.size() >= 2 && metadata->FindCommand(words[0], words[1]).error &&
        !ctx.metadata.RefreshMetadata(serverURL)) {
      auto refreshed = ctx.metadata.GetMetadata(serverURL);
      if (refreshed.ok()) metadata = std::move(refreshed);
    }
    if (auto page = ShowParameterizedHelp(*metadata, words)) return std::move(*page);
  }
  if (loggedIn(config)) return all ? BuildCommandListHelp(*metadata) : BuildGeneralHelp(*metadata);
  return all ? BuildCommandListHelpWithLoginTip(*metadata)
             : BuildGeneralHelpWithLoginTip(*metadata);
}

}  // namespace zorv::help
