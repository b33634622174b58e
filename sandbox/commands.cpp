#include "commands.h"

namespace zorv::sandbox {

std::string CommandCall::Param(const std::string& name) const {
  auto it = params.find(name);
  return it == params.end() ? "" : it->second;
}

void CommandRegistry::Add(const std::string& qualifiedType, const std::string& action,
                          CommandHandler handler) {
  handlers_[qualifiedType + "?" + action] = std::move(handler);
}

const CommandHandler* CommandRegistry::Find(std::string_view qualifiedType,
                                            std::string_view action) const {
  auto it = handlers_.find(std::string(qualifiedType) + "?" + std::string(action));
  return it == handlers_.end() ? nullptr : &it->second;
}

CommandRegistry BuiltInCommands() {
  CommandRegistry r;
  AddGlobalAccountCommands(r);
  AddDirectoryCommands(r);
  AddSubaccountCommands(r);
  AddSecurityCommands(r);
  return r;
}

BackendAnswer JsonAnswer(int status, const json::Value& body) {
  BackendAnswer a;
  a.status = status;
  a.body = json::Write(body);
  return a;
}

BackendAnswer ErrorAnswer(int status, const CommandCall& call, const std::string& message) {
  json::Value error = json::Value::MakeObject();
  error["code"] = static_cast<int64_t>(status) * 100 + 1;
  error["message"] = message;
  error["target"] = "/" + call.qualifiedType + "?" + call.action;
  error["correlationID"] = call.correlationId;
  json::Value body = json::Value::MakeObject();
  body["error"] = std::move(error);
  BackendAnswer a = JsonAnswer(status, body);
  a.message = message;
  return a;
}

Node* CallGlobalAccount(State& state, const CommandCall& call, BackendAnswer& error) {
  const std::string subdomain =
      call.Has("globalAccount") ? call.Param("globalAccount") : call.subdomain;
  if (subdomain.empty()) {
    error = ErrorAnswer(400, call, "No global account given: target one or name it.");
    return nullptr;
  }
  Node* ga = state.accounts.FindGlobalAccount(subdomain);
  if (ga == nullptr) {
    error = ErrorAnswer(404, call, "Global account '" + subdomain + "' not found.");
    return nullptr;
  }
  if (!state.MaySee(*call.user, ga->guid)) {
    error = ErrorAnswer(403, call,
                        "You are not authorized to access global account '" + subdomain + "'.");
    return nullptr;
  }
  return ga;
}

Node* NodeIn(State& state, const Node& globalAccount, const std::string& guid, NodeKind kind,
             const CommandCall& call, BackendAnswer& error) {
  Node* n = state.accounts.Find(guid);
  if (n == nullptr || n->kind != kind || n->globalAccount != globalAccount.guid) {
    const char* what = kind == NodeKind::Directory ? "Directory" : "Subaccount";
    error = ErrorAnswer(404, call,
                        std::string(what) + " '" + guid + "' not found in global account '" +
                            globalAccount.subdomain + "'.");
    return nullptr;
  }
  return n;
}

Expected<json::Value> JsonParam(const CommandCall& call, const std::string& name,
                                json::Value fallback) {
  if (!call.Has(name)) return fallback;
  auto v = json::Parse(call.Param(name));
  if (!v.ok() || !(v->IsObject() || v->IsArray())) {
    return Expected<json::Value>::Fail("The value of '" + name + "' is not a JSON object or list.");
  }
  return std::move(v).value();
}

}  // namespace zorv::sandbox
