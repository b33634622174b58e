// Commands on subaccounts; their creation finishes some seconds after the answer.

#include "commands.h"
#include "random.h"

namespace zorv::sandbox {

namespace {

bool knownRegion(const State& state, const std::string& region) {
  for (const auto& r : state.regions.Items()) {
    const json::Value* name = r.Find("region");
    if (name != nullptr && name->IsString() && name->AsString() == region) return true;
  }
  return false;
}

// Labels are an object of label names to lists of texts.
Expected<json::Value> labelsParam(const CommandCall& call) {
  auto labels = JsonParam(call, "labels", json::Value::MakeObject());
  if (!labels.ok()) return labels;
  bool valid = labels.value().IsObject();
  for (const auto& [k, v] : labels.value().Members()) {
    valid = valid && v.IsArray();
    for (const auto& item : v.Items()) valid = valid && item.IsString();
  }
  if (!valid) {
    return Expected<json::Value>::Fail(
        "Labels are an object of names to lists of texts, "
        "such as {\"env\": [\"dev\"]}.");
  }
  return labels;
}

// Whether a subaccount carries the label of a filter "name=value" (or just "name").
bool matchesLabelFilter(const Node& n, const std::string& filter) {
  if (filter.empty()) return true;
  const size_t eq = filter.find('=');
  const json::Value* values = n.labels.Find(filter.substr(0, eq));
  if (values == nullptr) return false;
  if (eq == std::string::npos) return true;
  for (const auto& v : values->Items()) {
    if (v.IsString() && v.AsString() == filter.substr(eq + 1)) return true;
  }
  return false;
}

BackendAnswer listSubaccounts(State& state, const CommandCall& call) {
  BackendAnswer error;
  const Node* ga = CallGlobalAccount(state, call, error);
  if (ga == nullptr) return error;
  const Node* top = ga;
  if (call.Has("directory")) {
    top = NodeIn(state, *ga, call.Param("directory"), NodeKind::Directory, call, error);
    if (top == nullptr) return error;
  }
  json::Value list = json::Value::MakeArray();
  for (const Node* n : state.accounts.Subtree(*top)) {
    if (n->kind == NodeKind::Subaccount && matchesLabelFilter(*n, call.Param("labelsFilter"))) {
      list.PushBack(NodeJson(state.accounts, *n, {}));
    }
  }
  json::Value body = json::Value::MakeObject();
  body["value"] = std::move(list);
  return JsonAnswer(200, body);
}

// The subaccount named by the "subaccount" parameter, in the call's global account.
Node* callSubaccount(State& state, const CommandCall& call, BackendAnswer& error) {
  const Node* ga = CallGlobalAccount(state, call, error);
  if (ga == nullptr) return nullptr;
  return NodeIn(state, *ga, call.Param("subaccount"), NodeKind::Subaccount, call, error);
}

BackendAnswer getSubaccount(State& state, const CommandCall& call) {
  BackendAnswer error;
  const Node* sa = callSubaccount(state, call, error);
  if (sa == nullptr) return error;
  return JsonAnswer(200, NodeJson(state.accounts, *sa, {}));
}

// Lower-case letters, digits and inner hyphens, 1 to 63 characters.
bool validSubdomain(const std::string& s) {
  if (s.empty() || s.size() > 63 || s.front() == '-' || s.back() == '-') return false;
  for (char c : s) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
  }
  return true;
}

std::optional<BackendAnswer> checkNewSubaccount(State& state, const CommandCall& call,
                                                const Node& sa) {
  if (sa.displayName.empty()) return ErrorAnswer(400, call, "The display name is missing.");
  if (!validSubdomain(sa.subdomain)) {
    return ErrorAnswer(400, call,
                       "The subdomain '" + sa.subdomain +
                           "' is not valid: use lower-case letters, digits and "
                           "hyphens, at most 63.");
  }
  if (!knownRegion(state, sa.region)) {
    return ErrorAnswer(400, call, "The region '" + sa.region + "' is not available.");
  }
  if (state.accounts.SubdomainTaken(sa.subdomain)) {
    return ErrorAnswer(409, call, "The subdomain '" + sa.subdomain + "' is already taken.");
  }
  return std::nullopt;
}

BackendAnswer createSubaccount(State& state, const CommandCall& call) {
  BackendAnswer error;
  const Node* ga = CallGlobalAccount(state, call, error);
  if (ga == nullptr) return error;
  const Node* parent = ga;
  if (call.Has("directory")) {
    parent = NodeIn(state, *ga, call.Param("directory"), NodeKind::Directory, call, error);
    if (parent == nullptr) return error;
  }
  auto labels = labelsParam(call);
  if (!labels.ok()) return ErrorAnswer(400, call, labels.error());
  Node sa;
  sa.kind = NodeKind::Subaccount;
  sa.guid = NewUuid();
  sa.displayName = call.Param("displayName");
  sa.subdomain = call.Param("subdomain");
  sa.region = call.Param("region");
  sa.description = call.Param("description");
  sa.allowBeta = call.Flag("allowBeta");
  sa.production = call.Flag("production");
  sa.labels = labels.value();
  if (auto problem = checkNewSubaccount(state, call, sa)) return *problem;
  sa.parent = parent->guid;
  sa.globalAccount = ga->guid;
  sa.createdBy = call.user->mail;
  sa.createdDate = sa.modifiedDate = NowMillis();
  sa.state = "CREATING";
  sa.stateMessage = "Subaccount is being created.";
  sa.readyAt = std::chrono::steady_clock::now() + state.subaccountCreationDelay;
  // A way to try the failure of an asynchronous operation.
  sa.finalState = sa.subdomain.rfind("fail-", 0) == 0 ? "FAILED" : "OK";
  sa.roleCollections = DefaultRoleCollections(NodeKind::Subaccount);
  sa.roleCollections[0].users.push_back(call.user->userName);
  sa.trusts.push_back(DefaultTrust(sa.createdDate));
  const Node& added = state.accounts.Add(std::move(sa));
  return JsonAnswer(202, NodeJson(state.accounts, added, {}));
}

std::optional<BackendAnswer> refuseWhileCreating(const Node& sa, const CommandCall& call) {
  if (sa.state != "CREATING") return std::nullopt;
  return ErrorAnswer(409, call,
                     "Subaccount '" + sa.displayName +
                         "' is still being created; try again when its state is OK.");
}

BackendAnswer updateSubaccount(State& state, const CommandCall& call) {
  BackendAnswer error;
  Node* sa = callSubaccount(state, call, error);
  if (sa == nullptr) return error;
  if (auto refused = refuseWhileCreating(*sa, call)) return *refused;
  auto labels = labelsParam(call);
  if (!labels.ok()) return ErrorAnswer(400, call, labels.error());
  if (call.Has("displayName")) sa->displayName = call.Param("displayName");
  if (call.Has("description")) sa->description = call.Param("description");
  if (call.Has("allowBeta")) sa->allowBeta = call.Flag("allowBeta");
  if (call.Has("production")) sa->production = call.Flag("production");
  if (call.Has("labels")) sa->labels = labels.value();
  sa->modifiedDate = NowMillis();
  return JsonAnswer(200, NodeJson(state.accounts, *sa, {}));
}

BackendAnswer deleteSubaccount(State& state, const CommandCall& call) {
  BackendAnswer error;
  const Node* sa = callSubaccount(state, call, error);
  if (sa == nullptr) return error;
  if (auto refused = refuseWhileCreating(*sa, call)) return *refused;
  json::Value body = NodeJson(state.accounts, *sa, {});
  body["state"] = "DELETING";
  body["stateMessage"] = "Subaccount is being deleted.";
  state.accounts.Remove(sa->guid);
  return JsonAnswer(200, body);
}

BackendAnswer moveSubaccount(State& state, const CommandCall& call) {
  BackendAnswer error;
  Node* sa = callSubaccount(state, call, error);
  if (sa == nullptr) return error;
  const Node* ga = state.accounts.Find(sa->globalAccount);
  const Node* to = ga;
  if (!call.Flag("toGlobalAccount")) {
    to = NodeIn(state, *ga, call.Param("toDirectory"), NodeKind::Directory, call, error);
    if (to == nullptr) return error;
  }
  state.accounts.Move(*sa, to->guid);
  sa->modifiedDate = NowMillis();
  return JsonAnswer(200, NodeJson(state.accounts, *sa, {}));
}

// The subaccount as stored, with what the other answers leave out.
BackendAnswer inspectSubaccount(State& state, const CommandCall& call) {
  BackendAnswer error;
  const Node* sa = callSubaccount(state, call, error);
  if (sa == nullptr) return error;
  json::Value internal = json::Value::MakeObject();
  internal["sequence"] = static_cast<uint64_t>(sa->sequence);
  internal["pendingState"] = sa->finalState.empty() ? json::Value() : json::Value(sa->finalState);
  internal["roleCollections"] = static_cast<uint64_t>(sa->roleCollections.size());
  internal["trusts"] = static_cast<uint64_t>(sa->trusts.size());
  json::Value body = json::Value::MakeObject();
  body["subaccount"] = NodeJson(state.accounts, *sa, {});
  body["internal"] = std::move(internal);
  return JsonAnswer(200, body);
}

}  // namespace

void AddSubaccountCommands(CommandRegistry& r) {
  r.Add("accounts/subaccount", "list", listSubaccounts);
  r.Add("accounts/subaccount", "get", getSubaccount);
  r.Add("accounts/subaccount", "create", createSubaccount);
  r.Add("accounts/subaccount", "update", updateSubaccount);
  r.Add("accounts/subaccount", "delete", deleteSubaccount);
  r.Add("accounts/subaccount", "move", moveSubaccount);
  r.Add("accounts/subaccount", "inspect", inspectSubaccount);
}

}  // namespace zorv::sandbox
