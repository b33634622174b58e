#include "http_util.h"
#include "service.h"

namespace zorv::sandbox {

namespace {

// A command of the catalogue that the sandbox has no handler for answers
// with what it received, so that custom catalogues can be tried out.
BackendAnswer echo(const CommandCall& call) {
  json::Value body = json::Value::MakeObject();
  body["qualifiedType"] = call.qualifiedType;
  body["action"] = call.action;
  json::Value values = json::Value::MakeObject();
  for (const auto& [k, v] : call.params) values[k] = v;
  body["paramValues"] = std::move(values);
  return JsonAnswer(200, body);
}

bool readParams(const std::string& body, std::map<std::string, std::string>& params) {
  auto doc = json::Parse(body);
  if (!doc.ok() || !doc->IsObject()) return false;
  const json::Value* values = doc->FindIgnoreCase("paramValues");
  if (values == nullptr || values->IsNull()) return true;
  if (!values->IsObject()) return false;
  for (const auto& [k, v] : values->Members()) {
    params[k] = v.IsString() ? v.AsString() : json::Write(v);
  }
  return true;
}

void sendError(httplib::Response& res, int status, const std::string& message) {
  json::Value error = json::Value::MakeObject();
  error["message"] = message;
  json::Value body = json::Value::MakeObject();
  body["error"] = std::move(error);
  SendJson(res, status, body);
}

}  // namespace

void HandleCommand(Services& s, const Route& route, const httplib::Request& req,
                   httplib::Response& res) {
  CommandCall call;
  for (const auto& part : route.rest) {
    call.qualifiedType += (call.qualifiedType.empty() ? "" : "/") + part;
  }
  call.action = UrlDecode(QueryOf(req.target), false);
  call.subdomain = req.get_header_value("X-TAZU-Subdomain");
  call.correlationId = req.get_header_value("X-CorrelationId");
  std::lock_guard lock(s.state.mu);
  call.user = SessionUserOf(s, req);
  if (call.user == nullptr) return SendEmpty(res, 401);
  if (!s.state.HasCommand(call.qualifiedType, call.action)) {
    return sendError(res, 404, "Unknown command '" + call.action + " " + call.qualifiedType + "'.");
  }
  if (!readParams(req.body, call.params)) {
    return sendError(res, 400, "The request body is not {\"paramValues\": {...}}.");
  }
  s.state.accounts.Advance(std::chrono::steady_clock::now());
  const CommandHandler* handler = s.commands.Find(call.qualifiedType, call.action);
  SendBackend(res, handler != nullptr ? (*handler)(s.state, call) : echo(call));
}

}  // namespace zorv::sandbox
