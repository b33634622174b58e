#include "command/execution/call_context.h"

#include <algorithm>

#include "support/json/json.h"
#include "support/localize/localize.h"
#include "support/logger/logger.h"

namespace zorv::command {

namespace {

constexpr std::string_view kDirectoryContext = "{directory}";
constexpr std::string_view kSubaccountContext = "{subaccount}";
constexpr std::string_view kGlobalAccountContext = "{globalAccount}";
constexpr int kStatusOK = 200;
constexpr int kStatusNotFound = 404;
constexpr int kStatusConflict = 409;

void add(std::string& field, bool& conflicting, const std::string& value) {
  if (conflicting || field == value) return;
  if (field.empty()) {
    field = value;
    return;
  }
  field.clear();
  conflicting = true;
}

bool managesAuthorizations(const configuration::TargetHierarchyItem& item) {
  return item.Type == configuration::kNodeTypeDirectory && item.DirectoryFeatures &&
         std::ranges::find(*item.DirectoryFeatures,
                           configuration::kDirectoryFeatureAuthorizations) !=
             item.DirectoryFeatures->end();
}

// The ID of the last directory on the path that manages authorizations.
std::string authorizingDirectoryOf(const std::vector<configuration::TargetHierarchyItem>& path) {
  for (auto it = path.rbegin(); it != path.rend(); ++it) {
    if (managesAuthorizations(*it)) return it->ID;
  }
  return "";
}

std::string lastDirectoryOf(const std::vector<configuration::TargetHierarchyItem>& path) {
  for (auto it = path.rbegin(); it != path.rend(); ++it) {
    if (it->Type == configuration::kNodeTypeDirectory) return it->ID;
  }
  return "";
}

usererr::Result<configuration::NodeHierarchy> decodeHierarchy(const std::string& body) {
  usererr::Result<json::Value> parsed = json::Parse(body);
  usererr::Result<configuration::NodeHierarchy> hierarchy =
      parsed ? configuration::DecodeNodeHierarchy(*parsed)
             : usererr::Result<configuration::NodeHierarchy>(parsed.error());
  if (!hierarchy) {
    logger::Logf(localize::LogCallContextBadResponse, hierarchy.error().Message());
    return usererr::NewError(localize::CallContextInvalidData);
  }
  return hierarchy;
}

usererr::Result<configuration::NodeHierarchy> resolveGlobalAccount(
    const commandCallContext& call, const GlobalAccountForNodes& globalAccountForNodes) {
  std::vector<configuration::NodeIdentifier> nodes;
  for (const std::string& id : call.fixedDirectorySet) {
    nodes.push_back({std::string(configuration::kNodeTypeDirectory), id});
  }
  for (const std::string& id : call.fixedSubaccountSet) {
    nodes.push_back({std::string(configuration::kNodeTypeSubaccount), id});
  }
  GlobalAccountForNodesAnswer answer = globalAccountForNodes(nodes);
  if (answer.Error) return *answer.Error;
  switch (answer.Status) {
    case kStatusOK:
      return decodeHierarchy(answer.Body);
    case kStatusNotFound:
      return usererr::NewError(localize::ExecutionGlobalAccountNotResolved);
    case kStatusConflict:
      return usererr::NewError(localize::ExecutionGlobalAccountResolveConflict);
    default:
      return usererr::NewError(localize::ExecutionGlobalAccountResolveUnexpecedStatusCode,
                               answer.Status);
  }
}

void collectFixedNodes(commandCallContext& call, const std::vector<CallValue>& givenValues,
                       const Context& target) {
  for (const CallValue& given : givenValues) {
    const std::string& contextValue = given.parameter->ContextValue;
    const std::string& value = given.value->value;
    if (contextValue == kDirectoryContext && value != target.Directory()) {
      call.fixedDirectorySet.push_back(value);
    } else if (contextValue == kSubaccountContext && value != target.Subaccount()) {
      call.fixedSubaccountSet.push_back(value);
    } else if (contextValue == kGlobalAccountContext && value != target.Subdomain()) {
      call.fixedGlobalAccount = value;
    }
  }
}

}  // namespace

void commandCallContext::addDirectory(const std::string& value) {
  add(directory, conflictingDirectory, value);
}

void commandCallContext::addAuthorizingDirectory(const std::string& value) {
  add(authorizingDirectory, conflictingAuthorizingDirectory, value);
}

void commandCallContext::fillIn(const configuration::NodeHierarchy& hierarchy) {
  const std::vector<configuration::TargetHierarchyItem> root{
      {std::string(configuration::kNodeTypeGlobalAccount), hierarchy.Subdomain, hierarchy.GUID,
       hierarchy.DisplayName, std::nullopt}};
  for (const std::string& id : fixedDirectorySet) {
    auto [path, found] =
        configuration::FindNodeRecursive(configuration::kNodeTypeDirectory, id, root, hierarchy);
    if (found) addAuthorizingDirectory(authorizingDirectoryOf(path));
  }
  for (const std::string& id : fixedSubaccountSet) {
    auto [path, found] =
        configuration::FindNodeRecursive(configuration::kNodeTypeSubaccount, id, root, hierarchy);
    if (!found) continue;
    addDirectory(lastDirectoryOf(path));
    addAuthorizingDirectory(authorizingDirectoryOf(path));
  }
  globalAccount = hierarchy.Subdomain;
}

void commandCallContext::mergeTarget(const Context& target) {
  subaccount = target.Subaccount();
  if (directory.empty() && !conflictingDirectory) directory = target.Directory();
  if (authorizingDirectory.empty() && !conflictingAuthorizingDirectory) {
    authorizingDirectory = target.AuthorizingDirectory();
  }
  if (globalAccount.empty()) globalAccount = target.Subdomain();
}

commandCallContext BuildCallContext(const std::vector<CallValue>& givenValues,
                                    const configuration::Reader& configuration,
                                    const GlobalAccountForNodes& globalAccountForNodes) {
  const StoredTargetContext target(configuration);
  commandCallContext call;
  collectFixedNodes(call, givenValues, target);
  if ((!call.fixedDirectorySet.empty() || !call.fixedSubaccountSet.empty()) &&
      globalAccountForNodes) {
    usererr::Result<configuration::NodeHierarchy> hierarchy =
        resolveGlobalAccount(call, globalAccountForNodes);
    if (!hierarchy) {
      // The server judges the command itself; the context stays the target.
      logger::Logf(localize::LogCommandContextFillError, hierarchy.error().Message());
    } else {
      logger::Logf(localize::LogCommandContextFill, hierarchy->Subdomain);
      if (!call.fixedGlobalAccount.empty() && call.fixedGlobalAccount != hierarchy->Subdomain) {
        logger::Logf(localize::LogCommandContextFillConflict, call.fixedGlobalAccount);
      }
      call.fillIn(*hierarchy);
    }
  }
  call.mergeTarget(target);
  return call;
}

}  // namespace zorv::command
