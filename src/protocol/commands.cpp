#include "protocol/commands.h"

#include <algorithm>

#include "support/client/client.h"
#include "support/json/json.h"
#include "support/localize/localize.h"
#include "support/logger/logger.h"

namespace zorv::protocol {
namespace {

constexpr json::WriteOptions kCompact{.indent = 0, .htmlEscape = true};

bool containsPassword(std::string name) {
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) {
    return static_cast<char>((c >= 'A' && c <= 'Z') ? c + 32 : c);
  });
  return name.find("password") != std::string::npos;
}

std::string entityType(const std::string& nodeType) {
  if (nodeType == "globalaccount") return "GLOBAL_ACCOUNT";
  if (nodeType == "directory") return "DIRECTORY";
  if (nodeType == "subaccount") return "SUBACCOUNT";
  usererr::InternalError(localize::Sprintf(localize::ProtocolErrorInvalidEntityType));
}

CommandExecutionResponse postTarget(const ServerContext& context, const std::string& name,
                                    const std::string& subdomain,
                                    const std::map<std::string, std::string>& request,
                                    bool traced) {
  if (traced) logger::Logf(localize::LogTargetParameters, ParametersForLog(request));
  return doPost(context.Via, getClientCommandURL(context.ServerURL, name),
                createCommandRequestBody(request), {context.SessionID, subdomain, context.Format});
}

}  // namespace

std::string createCommandRequestBody(const std::map<std::string, std::string>& parameterValues) {
  json::Value values = json::Value::MakeObject();
  for (const auto& [name, value] : parameterValues) values[name] = json::Value(value);
  json::Value body = json::Value::MakeObject();
  body["paramValues"] = std::move(values);
  return json::Write(body, kCompact);
}

std::string makeGlobalAccountResolverBody(const std::vector<NodeIdentifier>& nodes) {
  json::Value list;
  for (const auto& node : nodes) {
    json::Value item = json::Value::MakeObject();
    item["entityGuid"] = json::Value(node.ID);
    item["entityType"] = json::Value(entityType(node.Type));
    list.PushBack(std::move(item));
  }
  json::Value body = json::Value::MakeObject();
  body["nodes"] = std::move(list);
  return json::Write(body, kCompact);
}

std::string ParametersForLog(const std::map<std::string, std::string>& parameterValues) {
  std::string text = "map[";
  bool first = true;
  for (const auto& [name, value] : parameterValues) {
    if (!first) text += " ";
    first = false;
    text += name + ":" + (containsPassword(name) ? std::string("***") : value);
  }
  return text + "]";
}

std::string getClientCommandURL(const std::string& serverURL, const std::string& name) {
  return serverURL + "/client/" + client::VersionWithPrefix() + "/" + name;
}

CommandExecutionResponse PostCommand(const ServerContext& context, const std::string& subdomain,
                                     const CommandExecutionRequest& request) {
  logger::Logf(localize::LogCommandExecutionParameters, request.Action, request.QualifiedType,
               ParametersForLog(request.ParameterValues));
  const std::string url = context.ServerURL + "/command/" + client::VersionWithPrefix() + "/" +
                          request.QualifiedType + "?" + request.Action;
  return doPost(context.Via, url, createCommandRequestBody(request.ParameterValues),
                {context.SessionID, subdomain, context.Format});
}

CommandExecutionResponse PostTargetRequest(const ServerContext& context,
                                           const std::map<std::string, std::string>& request) {
  return postTarget(context, "target", context.Subdomain, request, true);
}

CommandExecutionResponse PostInteractiveTargetRequest(
    const ServerContext& context, const std::string& subdomain,
    const std::map<std::string, std::string>& request) {
  return postTarget(context, "targetInteractive", subdomain, request, true);
}

CommandExecutionResponse PostCompleteNodeHierarchyRequest(
    const ServerContext& context, const std::string& subdomain,
    const std::map<std::string, std::string>& request) {
  return postTarget(context, "targetFull", subdomain, request, false);
}

CommandExecutionResponse PostGlobalAccountsOfUserRequest(const ServerContext& context) {
  return doPost(context.Via, getClientCommandURL(context.ServerURL, "globalAccountList"), "",
                {context.SessionID, "", context.Format});
}

CommandExecutionResponse PostGetGlobalAccountForNodes(const ServerContext& context,
                                                      const std::vector<NodeIdentifier>& nodes) {
  return doPost(context.Via,
                getClientCommandURL(context.ServerURL, "globalAccountHierarchyForNodes"),
                makeGlobalAccountResolverBody(nodes), {context.SessionID, "", context.Format});
}

}  // namespace zorv::protocol
