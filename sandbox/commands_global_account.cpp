// Commands on global accounts and the regions available to them.
#include "commands.h"

namespace zorv::sandbox {

namespace {

std::string csvField(const std::string& s) {
  if (s.find_first_of(",\"\n") == std::string::npos) return s;
  std::string out = "\"";
  for (char c : s) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string joined(const std::vector<std::string>& items, const char* separator) {
  std::string out;
  for (const auto& s : items) out += (out.empty() ? "" : separator) + s;
  return out;
}

BackendAnswer getGlobalAccount(State& state, const CommandCall& call) {
  BackendAnswer error;
  const Node* ga = CallGlobalAccount(state, call, error);
  if (ga == nullptr) return error;
  NodeJsonOptions options;
  options.hierarchy = call.Flag("showHierarchy");
  return JsonAnswer(200, NodeJson(state.accounts, *ga, options));
}

// The hierarchy as CSV, one line per node.
BackendAnswer exportGlobalAccount(State& state, const CommandCall& call) {
  BackendAnswer error;
  const Node* ga = CallGlobalAccount(state, call, error);
  if (ga == nullptr) return error;
  std::string csv = "entityType,guid,parentGUID,displayName,subdomain,state,region,features\n";
  for (const Node* n : state.accounts.Subtree(*ga)) {
    const std::string nodeState = n->kind == NodeKind::Subaccount ? n->state : "OK";
    csv += std::string(EntityType(n->kind)) + "," + n->guid + "," + n->parent + "," +
           csvField(n->displayName) + "," + n->subdomain + "," + nodeState + "," + n->region + "," +
           csvField(joined(n->features, ";")) + "\n";
  }
  BackendAnswer a;
  a.status = 200;
  a.mediaType = "text/csv";
  a.body = csv;
  return a;
}

BackendAnswer listRegions(State& state, const CommandCall& call) {
  BackendAnswer error;
  if (CallGlobalAccount(state, call, error) == nullptr) return error;
  json::Value body = json::Value::MakeObject();
  body["regions"] = state.regions;
  return JsonAnswer(200, body);
}

// One region by its technical name.
BackendAnswer getRegion(State& state, const CommandCall& call) {
  BackendAnswer error;
  if (CallGlobalAccount(state, call, error) == nullptr) return error;
  const std::string name = call.Param("region");
  for (const json::Value& region : state.regions.Items()) {
    const json::Value* technical = region.Find("region");
    if (technical != nullptr && technical->AsString() == name) return JsonAnswer(200, region);
  }
  return ErrorAnswer(404, call, "Region '" + name + "' is not available.");
}

}  // namespace

void AddGlobalAccountCommands(CommandRegistry& r) {
  r.Add("accounts/global-account", "get", getGlobalAccount);
  r.Add("accounts/global-account", "export", exportGlobalAccount);
  r.Add("accounts/available-region", "list", listRegions);
  r.Add("accounts/available-region", "get", getRegion);
  // Still answered for clients that do not know the command was discontinued.
  r.Add("accounts/data-center", "list", listRegions);
}

}  // namespace zorv::sandbox
