// Commands on directories.
#include <algorithm>
#include <set>

#include "commands.h"
#include "random.h"

namespace zorv::sandbox {

namespace {

const std::set<std::string> kFeatures = {"DEFAULT", "QUOTAS", "AUTHORIZATIONS"};

std::vector<std::string> splitFeatures(const std::string& text) {
  std::vector<std::string> out{"DEFAULT"};
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(',', start);
    if (end == std::string::npos) end = text.size();
    std::string f = text.substr(start, end - start);
    f.erase(0, f.find_first_not_of(' '));
    f.erase(f.find_last_not_of(' ') + 1);
    std::transform(f.begin(), f.end(), f.begin(), [](unsigned char c) { return std::toupper(c); });
    if (!f.empty() && std::find(out.begin(), out.end(), f) == out.end()) out.push_back(f);
    start = end + 1;
  }
  return out;
}

// Custom properties as a list of {"key", "value"}, from such a list or an object.
Expected<json::Value> customProperties(const json::Value& v) {
  json::Value out = json::Value::MakeArray();
  if (v.IsObject()) {
    for (const auto& [k, value] : v.Members()) {
      json::Value p = json::Value::MakeObject();
      p["key"] = k;
      p["value"] = value.IsString() ? value : json::Value(json::Write(value));
      out.PushBack(std::move(p));
    }
    return out;
  }
  for (const auto& item : v.Items()) {
    const json::Value* k = item.Find("key");
    if (k == nullptr || !k->IsString()) {
      return Expected<json::Value>::Fail("Every custom property needs a \"key\".");
    }
    out.PushBack(item);
  }
  return out;
}

BackendAnswer listDirectories(State& state, const CommandCall& call) {
  BackendAnswer error;
  const Node* ga = CallGlobalAccount(state, call, error);
  if (ga == nullptr) return error;
  json::Value list = json::Value::MakeArray();
  for (const Node* n : state.accounts.Subtree(*ga)) {
    if (n->kind != NodeKind::Directory) continue;
    json::Value v = NodeJson(state.accounts, *n, {});
    v["subaccountCount"] =
        static_cast<uint64_t>(state.accounts.Children(n->guid, NodeKind::Subaccount).size());
    list.PushBack(std::move(v));
  }
  json::Value body = json::Value::MakeObject();
  body["directories"] = std::move(list);
  return JsonAnswer(200, body);
}

BackendAnswer getDirectory(State& state, const CommandCall& call) {
  BackendAnswer error;
  const Node* ga = CallGlobalAccount(state, call, error);
  const Node* dir =
      ga ? NodeIn(state, *ga, call.Param("directory"), NodeKind::Directory, call, error) : nullptr;
  if (dir == nullptr) return error;
  return JsonAnswer(200, NodeJson(state.accounts, *dir, {}));
}

std::optional<BackendAnswer> checkNewDirectory(State& state, const CommandCall& call,
                                               const Node& parent, Node& dir) {
  if (dir.displayName.empty()) return ErrorAnswer(400, call, "The display name is missing.");
  for (const auto& f : dir.features) {
    if (kFeatures.count(f) == 0)
      return ErrorAnswer(400, call, "Unknown directory feature '" + f + "'.");
  }
  if (dir.HasFeature("AUTHORIZATIONS") && dir.subdomain.empty()) {
    return ErrorAnswer(400, call, "A directory with the feature AUTHORIZATIONS needs a subdomain.");
  }
  if (!dir.subdomain.empty() && state.accounts.SubdomainTaken(dir.subdomain)) {
    return ErrorAnswer(409, call, "The subdomain '" + dir.subdomain + "' is already taken.");
  }
  for (const Node* sibling : state.accounts.Children(parent.guid, NodeKind::Directory)) {
    if (sibling->displayName == dir.displayName) {
      return ErrorAnswer(409, call,
                         "A directory named '" + dir.displayName + "' already exists in '" +
                             parent.displayName + "'.");
    }
  }
  return std::nullopt;
}

BackendAnswer createDirectory(State& state, const CommandCall& call) {
  BackendAnswer error;
  const Node* ga = CallGlobalAccount(state, call, error);
  if (ga == nullptr) return error;
  const Node* parent = ga;
  if (call.Has("parentDirectory")) {
    parent = NodeIn(state, *ga, call.Param("parentDirectory"), NodeKind::Directory, call, error);
    if (parent == nullptr) return error;
  }
  auto props = JsonParam(call, "customProperties", json::Value::MakeArray());
  if (props.ok()) props = customProperties(props.value());
  if (!props.ok()) return ErrorAnswer(400, call, props.error());
  Node dir;
  dir.kind = NodeKind::Directory;
  dir.guid = NewUuid();
  dir.displayName = call.Param("displayName");
  dir.description = call.Param("description");
  dir.subdomain = call.Param("subdomain");
  dir.features = splitFeatures(call.Param("features"));
  dir.customProperties = props.value();
  if (auto problem = checkNewDirectory(state, call, *parent, dir)) return *problem;
  dir.parent = parent->guid;
  dir.globalAccount = ga->guid;
  dir.createdBy = call.user->mail;
  dir.createdDate = dir.modifiedDate = NowMillis();
  if (dir.HasFeature("AUTHORIZATIONS")) {
    dir.roleCollections = DefaultRoleCollections(NodeKind::Directory);
    dir.roleCollections[0].users.push_back(call.user->userName);
  }
  const Node& added = state.accounts.Add(std::move(dir));
  return JsonAnswer(201, NodeJson(state.accounts, added, {}));
}

BackendAnswer deleteDirectory(State& state, const CommandCall& call) {
  BackendAnswer error;
  const Node* ga = CallGlobalAccount(state, call, error);
  const Node* dir =
      ga ? NodeIn(state, *ga, call.Param("directory"), NodeKind::Directory, call, error) : nullptr;
  if (dir == nullptr) return error;
  const size_t below = state.accounts.Subtree(*dir).size() - 1;
  if (below > 0 && !call.Flag("forceDelete")) {
    BackendAnswer a = ErrorAnswer(409, call,
                                  "Directory '" + dir->displayName + "' is not empty: it holds " +
                                      std::to_string(below) + " directories and subaccounts.");
    return a;
  }
  json::Value body = NodeJson(state.accounts, *dir, {});
  body["state"] = "DELETED";
  body["deletedNodes"] = static_cast<uint64_t>(below + 1);
  state.accounts.Remove(dir->guid);
  return JsonAnswer(200, body);
}

}  // namespace

void AddDirectoryCommands(CommandRegistry& r) {
  r.Add("accounts/directory", "list", listDirectories);
  r.Add("accounts/directory", "get", getDirectory);
  r.Add("accounts/directory", "create", createDirectory);
  r.Add("accounts/directory", "delete", deleteDirectory);
}

}  // namespace zorv::sandbox
