// The test controls: fault rules, the request journal, settings and resets.
#include <cstdlib>

#include "http_util.h"
#include "service.h"

namespace zorv::sandbox {

namespace {

void sendProblem(httplib::Response& res, int status, const std::string& message) {
  json::Value body = json::Value::MakeObject();
  body["error"] = message;
  SendJson(res, status, body);
}

json::Value config(const State& state) {
  json::Value v = json::Value::MakeObject();
  v["serverVersion"] = state.serverVersion;
  v["browserLoginTimeoutMs"] = static_cast<int64_t>(state.browserLoginTimeout.count());
  v["subaccountCreationDelayMs"] = static_cast<int64_t>(state.subaccountCreationDelay.count());
  v["catalogueETag"] = state.ETag();
  return v;
}

std::optional<std::chrono::milliseconds> millis(const json::Value& body, const char* key,
                                                std::string& error) {
  const json::Value* v = body.Find(key);
  if (v == nullptr) return std::nullopt;
  if (!v->IsNumber() || v->AsNumber() < 0) {
    error = std::string("\"") + key + "\" must be a number of milliseconds";
    return std::nullopt;
  }
  return std::chrono::milliseconds(static_cast<int64_t>(v->AsNumber()));
}

// POST /__sandbox/config: {"serverVersion", "browserLoginTimeoutMs",
// "subaccountCreationDelayMs", "catalogue"}, each optional.
void setConfig(Services& s, const httplib::Request& req, httplib::Response& res) {
  auto body = json::Parse(req.body);
  if (!body.ok() || !body->IsObject()) return sendProblem(res, 400, "expected a JSON object");
  std::string error;
  const auto timeout = millis(*body, "browserLoginTimeoutMs", error);
  const auto delay = millis(*body, "subaccountCreationDelayMs", error);
  const json::Value* version = body->Find("serverVersion");
  const json::Value* catalogue = body->Find("catalogue");
  if (version != nullptr && !version->IsString()) error = "\"serverVersion\" must be a text";
  if (catalogue != nullptr && !catalogue->IsObject()) error = "\"catalogue\" must be an object";
  if (!error.empty()) return sendProblem(res, 400, error);
  std::lock_guard lock(s.state.mu);
  if (version != nullptr) s.state.serverVersion = version->AsString();
  if (timeout) s.state.browserLoginTimeout = *timeout;
  if (delay) s.state.subaccountCreationDelay = *delay;
  if (catalogue != nullptr) s.state.SetCatalogue(json::Write(*catalogue));
  s.state.changed.notify_all();
  SendJson(res, 200, config(s.state));
}

void listBrowserLogins(Services& s, httplib::Response& res) {
  std::lock_guard lock(s.state.mu);
  static const char* outcomes[] = {"pending", "signedIn", "abandoned", "refused"};
  json::Value list = json::Value::MakeArray();
  for (const auto& [id, p] : s.state.pendingLogins) {
    json::Value v = json::Value::MakeObject();
    v["loginID"] = id;
    v["identityProvider"] = p.identityProvider;
    v["clientWaiting"] = p.clientWaiting;
    v["outcome"] = outcomes[static_cast<int>(p.outcome)];
    list.PushBack(std::move(v));
  }
  json::Value body = json::Value::MakeObject();
  body["logins"] = std::move(list);
  SendJson(res, 200, body);
}

void addFault(Services& s, const httplib::Request& req, httplib::Response& res) {
  auto rule = json::Parse(req.body);
  if (!rule.ok()) return sendProblem(res, 400, "the fault rule is not valid JSON");
  auto id = s.faults.Add(*rule);
  if (!id.ok()) return sendProblem(res, 400, id.error());
  json::Value body = json::Value::MakeObject();
  body["id"] = id.value();
  SendJson(res, 201, body);
}

uint64_t sinceParam(const httplib::Request& req) {
  const std::string since = req.get_param_value("since");
  return since.empty() ? 0 : std::strtoull(since.c_str(), nullptr, 10);
}

}  // namespace

void HandleControls(Services& s, const httplib::Request& req, httplib::Response& res) {
  const std::string what(std::string_view(req.path).substr(kControlPrefix.size()));
  const std::string& m = req.method;
  if (what == "journal" && m == "GET") return SendJson(res, 200, s.journal.ToJson(sinceParam(req)));
  if (what == "journal" && m == "DELETE") {
    s.journal.Clear();
    return SendEmpty(res, 204);
  }
  if (what == "faults" && m == "GET") return SendJson(res, 200, s.faults.List());
  if (what == "faults" && m == "POST") return addFault(s, req, res);
  if (what == "faults" && m == "DELETE") {
    s.faults.Clear();
    return SendEmpty(res, 204);
  }
  if (what == "config" && m == "GET") {
    std::lock_guard lock(s.state.mu);
    return SendJson(res, 200, config(s.state));
  }
  if (what == "config" && m == "POST") return setConfig(s, req, res);
  if (what == "browser-logins" && m == "GET") return listBrowserLogins(s, res);
  if (what == "sessions" && m == "DELETE") {
    std::lock_guard lock(s.state.mu);
    s.state.EndAllSessions();
    return SendEmpty(res, 204);
  }
  if (what == "reset" && m == "POST") {
    s.faults.Clear();
    s.journal.Clear();
    std::lock_guard lock(s.state.mu);
    s.state.Reset();
    return SendEmpty(res, 204);
  }
  sendProblem(res, 404, "unknown test control " + m + " " + req.path);
}

}  // namespace zorv::sandbox
