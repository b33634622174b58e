#include "service.h"

namespace zorv::sandbox {

namespace {

const NodeJsonOptions kClientHierarchy{true, true, nullptr};

std::map<std::string, std::string> paramValues(const std::string& body) {
  std::map<std::string, std::string> out;
  if (body.empty()) return out;
  auto doc = json::Parse(body);
  const json::Value* values = doc.ok() ? doc->FindIgnoreCase("paramValues") : nullptr;
  if (values == nullptr || !values->IsObject()) return out;
  for (const auto& [k, v] : values->Members()) {
    if (v.IsString()) out[k] = v.AsString();
  }
  return out;
}

json::Value globalAccountList(const State& state, const User& user) {
  json::Value list = json::Value::MakeArray();
  for (const Node* ga : state.VisibleGlobalAccounts(user)) {
    list.PushBack(GlobalAccountSummaryJson(*ga));
  }
  return list;
}

// A directory or subaccount in one of the user's global accounts.
const Node* visibleNode(const State& state, const User& user, const std::string& guid,
                        NodeKind kind) {
  const Node* n = state.accounts.Find(guid);
  if (n == nullptr || n->kind != kind || !state.MaySee(user, n->globalAccount)) return nullptr;
  return n;
}

BackendAnswer target(State& state, const CommandCall& call) {
  for (const auto& [name, kind] : {std::pair{"subaccount", NodeKind::Subaccount},
                                   std::pair{"directory", NodeKind::Directory}}) {
    const std::string guid = call.Param(name);
    if (guid.empty()) continue;
    const Node* n = visibleNode(state, *call.user, guid, kind);
    if (n == nullptr) {
      return ErrorAnswer(404, call,
                         std::string(kind == NodeKind::Subaccount ? "Subaccount" : "Directory") +
                             " '" + guid + "' not found.");
    }
    return JsonAnswer(
        200, NodeJson(state.accounts, *state.accounts.Find(n->globalAccount), kClientHierarchy));
  }
  return JsonAnswer(200, globalAccountList(state, *call.user));
}

BackendAnswer targetInteractive(State& state, const CommandCall& call) {
  if (call.Param("globalAccount") == "dummy") {
    return JsonAnswer(200, globalAccountList(state, *call.user));
  }
  BackendAnswer error;
  const Node* ga = CallGlobalAccount(state, call, error);
  if (ga == nullptr) return error;
  return JsonAnswer(200, NodeJson(state.accounts, *ga, kClientHierarchy));
}

BackendAnswer targetFull(State& state, const CommandCall& call) {
  json::Value list = json::Value::MakeArray();
  for (const Node* ga : state.VisibleGlobalAccounts(*call.user)) {
    list.PushBack(NodeJson(state.accounts, *ga, kClientHierarchy));
  }
  return JsonAnswer(200, list);
}

std::optional<NodeKind> kindOf(const std::string& entityType) {
  for (NodeKind k : {NodeKind::GlobalAccount, NodeKind::Directory, NodeKind::Subaccount}) {
    if (entityType == EntityType(k)) return k;
  }
  return std::nullopt;
}

// The global account of the given nodes, with only the paths down to them.
BackendAnswer hierarchyForNodes(State& state, const CommandCall& call, const std::string& body) {
  auto doc = json::Parse(body);
  const json::Value* nodes = doc.ok() ? doc->FindIgnoreCase("nodes") : nullptr;
  if (nodes == nullptr || !nodes->IsArray() || nodes->Items().empty()) {
    return ErrorAnswer(400, call, "No nodes given.");
  }
  std::set<std::string> onPath;
  std::string globalAccount;
  for (const auto& item : nodes->Items()) {
    const json::Value* guid = item.FindIgnoreCase("entityGuid");
    const json::Value* type = item.FindIgnoreCase("entityType");
    const std::string id = guid != nullptr && guid->IsString() ? guid->AsString() : "";
    const auto kind = kindOf(type != nullptr && type->IsString() ? type->AsString() : "");
    const Node* n = kind ? state.accounts.Find(id) : nullptr;
    if (n == nullptr || n->kind != *kind || !state.MaySee(*call.user, n->globalAccount)) {
      return ErrorAnswer(404, call, "Node '" + id + "' not found or not accessible.");
    }
    if (!globalAccount.empty() && globalAccount != n->globalAccount) {
      return ErrorAnswer(409, call, "The nodes belong to different global accounts.");
    }
    globalAccount = n->globalAccount;
    for (const Node* p : state.accounts.Path(*n)) onPath.insert(p->guid);
  }
  const NodeJsonOptions options{true, false, &onPath};
  return JsonAnswer(200, NodeJson(state.accounts, *state.accounts.Find(globalAccount), options));
}

}  // namespace

void HandleClientEndpoint(Services& s, const Route& route, const httplib::Request& req,
                          httplib::Response& res) {
  std::lock_guard lock(s.state.mu);
  const User* user = SessionUserOf(s, req);
  if (user == nullptr) return SendEmpty(res, 401);
  s.state.accounts.Advance(std::chrono::steady_clock::now());
  CommandCall call;
  call.user = user;
  call.qualifiedType = "client";
  call.action = route.rest[0];
  call.subdomain = req.get_header_value("X-TAZU-Subdomain");
  call.correlationId = req.get_header_value("X-CorrelationId");
  const std::string& name = route.rest[0];
  if (name == "globalAccountHierarchyForNodes") {
    return SendBackend(res, hierarchyForNodes(s.state, call, req.body));
  }
  if (name == "globalAccountList") {
    return SendBackend(res, JsonAnswer(200, globalAccountList(s.state, *user)));
  }
  call.params = paramValues(req.body);
  if (name == "target") return SendBackend(res, target(s.state, call));
  if (name == "targetInteractive") return SendBackend(res, targetInteractive(s.state, call));
  if (name == "targetFull") return SendBackend(res, targetFull(s.state, call));
  SendEmpty(res, 404);
}

}  // namespace zorv::sandbox
