// Commands on role collections and trust configurations.
#include <algorithm>

#include "commands.h"
#include "journal.h"

namespace zorv::sandbox {

namespace {

// The node a security command works on: the subaccount, the directory or the
// global account, whichever the call names first.
Node* levelNode(State& state, const CommandCall& call, BackendAnswer& error) {
  Node* ga = CallGlobalAccount(state, call, error);
  if (ga == nullptr) return nullptr;
  if (call.Has("subaccount")) {
    return NodeIn(state, *ga, call.Param("subaccount"), NodeKind::Subaccount, call, error);
  }
  if (call.Has("directory")) {
    Node* dir = NodeIn(state, *ga, call.Param("directory"), NodeKind::Directory, call, error);
    if (dir != nullptr && !dir->HasFeature("AUTHORIZATIONS")) {
      error = ErrorAnswer(
          400, call,
          "Directory '" + dir->displayName + "' does not manage its own authorizations.");
      return nullptr;
    }
    return dir;
  }
  return ga;
}

BackendAnswer listRoleCollections(State& state, const CommandCall& call) {
  BackendAnswer error;
  const Node* level = levelNode(state, call, error);
  if (level == nullptr) return error;
  json::Value list = json::Value::MakeArray();
  for (const auto& rc : level->roleCollections) list.PushBack(RoleCollectionJson(rc));
  json::Value body = json::Value::MakeObject();
  body["roleCollections"] = std::move(list);
  return JsonAnswer(200, body);
}

BackendAnswer assignRoleCollection(State& state, const CommandCall& call) {
  BackendAnswer error;
  Node* level = levelNode(state, call, error);
  if (level == nullptr) return error;
  const std::string name = call.Param("roleCollectionName");
  RoleCollection* rc = nullptr;
  for (auto& r : level->roleCollections) {
    if (r.name == name) rc = &r;
  }
  if (rc == nullptr) {
    return ErrorAnswer(404, call,
                       "Role collection '" + name + "' not found in " + EntityType(level->kind) +
                           " '" + level->displayName + "'.");
  }
  const std::string userName = call.Param("toUser");
  const User* user = state.FindUser(userName);
  if (user == nullptr && !call.Flag("createUserIfMissing")) {
    return ErrorAnswer(404, call, "User '" + userName + "' not found in origin 'sandbox.default'.");
  }
  if (std::find(rc->users.begin(), rc->users.end(), userName) == rc->users.end()) {
    rc->users.push_back(userName);
  }
  if (user != nullptr && level->kind == NodeKind::GlobalAccount) {
    state.Grant(userName, level->guid);
  }
  json::Value body = json::Value::MakeObject();
  body["roleCollectionName"] = name;
  body["username"] = userName;
  body["origin"] = "sandbox.default";
  body["entityType"] = EntityType(level->kind);
  body["entityGUID"] = level->guid;
  return JsonAnswer(200, body);
}

// Trusts exist on global accounts and subaccounts.
Node* trustLevel(State& state, const CommandCall& call, BackendAnswer& error) {
  Node* ga = CallGlobalAccount(state, call, error);
  if (ga == nullptr || !call.Has("subaccount")) return ga;
  return NodeIn(state, *ga, call.Param("subaccount"), NodeKind::Subaccount, call, error);
}

BackendAnswer listTrusts(State& state, const CommandCall& call) {
  BackendAnswer error;
  const Node* level = trustLevel(state, call, error);
  if (level == nullptr) return error;
  json::Value list = json::Value::MakeArray();
  for (const auto& t : level->trusts) list.PushBack(TrustJson(t));
  json::Value body = json::Value::MakeObject();
  body["trusts"] = std::move(list);
  return JsonAnswer(200, body);
}

// The file name and content of a "binary" parameter: {"filename": ..., "value": BASE64}.
bool binaryParam(const CommandCall& call, const std::string& name, std::string& fileName,
                 std::string& content) {
  auto v = json::Parse(call.Param(name));
  if (!v.ok() || !v->IsObject()) return false;
  const json::Value* f = v->Find("filename");
  const json::Value* data = v->Find("value");
  if (f == nullptr || !f->IsString() || data == nullptr || !data->IsString()) return false;
  fileName = f->AsString();
  return DecodeBase64(data->AsString(), content);
}

std::string attribute(const std::string& xml, const std::string& name) {
  const std::string key = name + "=\"";
  const size_t at = xml.find(key);
  if (at == std::string::npos) return "";
  const size_t end = xml.find('"', at + key.size());
  return end == std::string::npos ? "" : xml.substr(at + key.size(), end - at - key.size());
}

BackendAnswer createTrust(State& state, const CommandCall& call) {
  BackendAnswer error;
  Node* level = trustLevel(state, call, error);
  if (level == nullptr) return error;
  std::string fileName, metadata;
  if (!binaryParam(call, "idpMetadata", fileName, metadata)) {
    return ErrorAnswer(400, call, "The identity provider metadata must be sent as a file.");
  }
  if (metadata.find("EntityDescriptor") == std::string::npos) {
    return ErrorAnswer(400, call, "The file '" + fileName + "' holds no SAML metadata.");
  }
  Trust t;
  t.entityId = attribute(metadata, "entityID");
  t.name = call.Has("name") ? call.Param("name") : (t.entityId.empty() ? fileName : t.entityId);
  std::string stem = fileName.substr(0, fileName.find('.'));
  t.origin = call.Has("origin") ? call.Param("origin") : stem + "-platform";
  t.description = call.Param("description");
  t.protocol = "SAML";
  t.metadataFileName = fileName;
  t.metadataSize = metadata.size();
  t.createdDate = NowMillis();
  for (const auto& existing : level->trusts) {
    if (existing.origin == t.origin) {
      return ErrorAnswer(409, call,
                         "A trust with the origin key '" + t.origin + "' already exists.");
    }
  }
  level->trusts.push_back(t);
  return JsonAnswer(201, TrustJson(t));
}

}  // namespace

void AddSecurityCommands(CommandRegistry& r) {
  r.Add("security/role-collection", "list", listRoleCollections);
  r.Add("security/role-collection", "assign", assignRoleCollection);
  r.Add("security/trust", "list", listTrusts);
  r.Add("security/trust", "create", createTrust);
}

}  // namespace zorv::sandbox
