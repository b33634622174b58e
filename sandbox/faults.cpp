#include "faults.h"

#include <set>

#include "http_util.h"

namespace zorv::sandbox {

namespace {

const std::set<std::string> kKeys = {"method",     "path",          "count",         "status",
                                     "retryAfter", "clientUpdate",  "redirect",      "drop",
                                     "delayMs",    "serverMessage", "backendStatus", "headers",
                                     "body",       "bodySize",      "contentType"};

// Reads the members of a rule description; remembers the first problem.
struct RuleReader {
  const json::Value& rule;
  std::string error;

  const json::Value* get(const char* key, json::Value::Kind kind, const char* what) {
    const json::Value* v = rule.Find(key);
    if (v == nullptr || v->IsNull()) return nullptr;
    if (v->kind() != kind) {
      if (error.empty()) error = std::string("\"") + key + "\" must be " + what;
      return nullptr;
    }
    return v;
  }
  std::optional<std::string> text(const char* key) {
    const json::Value* v = get(key, json::Value::Kind::String, "a text");
    return v == nullptr ? std::nullopt : std::optional<std::string>(v->AsString());
  }
  std::optional<int64_t> number(const char* key) {
    const json::Value* v = get(key, json::Value::Kind::Number, "a number");
    if (v == nullptr) return std::nullopt;
    const double d = v->AsNumber();
    if (d < 0 || d > 1e12) {
      if (error.empty()) error = std::string("\"") + key + "\" is out of range";
      return std::nullopt;
    }
    return static_cast<int64_t>(d);
  }
  bool flag(const char* key) {
    const json::Value* v = get(key, json::Value::Kind::Bool, "true or false");
    return v != nullptr && v->AsBool();
  }
};

bool matches(const FaultRule& r, const std::string& method, const std::string& target) {
  return (r.method.empty() || r.method == method) && GlobMatch(r.path, target);
}

}  // namespace

int FaultRule::AnswerStatus() const {
  if (status) return *status;
  if (clientUpdate) return 412;
  if (retryAfter) return 429;
  if (!redirect.empty()) return 302;
  return 200;
}

std::optional<std::string> FaultRule::Body() const {
  if (!bodySize) return body;
  const std::string unit = body && !body->empty() ? *body : "x";
  std::string out;
  out.reserve(*bodySize);
  while (out.size() < *bodySize) out += unit;
  out.resize(*bodySize);
  return out;
}

Expected<int> Faults::Add(const json::Value& description) {
  if (!description.IsObject()) return Expected<int>::Fail("a fault rule is a JSON object");
  for (const auto& [key, value] : description.Members()) {
    if (kKeys.count(key) == 0)
      return Expected<int>::Fail("unknown fault rule member \"" + key + "\"");
  }
  RuleReader r{description, ""};
  FaultRule rule;
  rule.method = r.text("method").value_or("");
  if (rule.method == "*") rule.method.clear();
  rule.path = r.text("path").value_or("*");
  rule.remaining = static_cast<int>(r.number("count").value_or(1));
  rule.unlimited = rule.remaining == 0;
  if (auto s = r.number("status")) rule.status = static_cast<int>(*s);
  rule.retryAfter = r.text("retryAfter");
  rule.clientUpdate = r.flag("clientUpdate");
  rule.redirect = r.text("redirect").value_or("");
  rule.drop = r.flag("drop");
  rule.delayMs = static_cast<int>(r.number("delayMs").value_or(0));
  rule.serverMessage = r.text("serverMessage").value_or("");
  rule.backendStatus = r.text("backendStatus");
  rule.body = r.text("body");
  if (auto n = r.number("bodySize")) rule.bodySize = static_cast<size_t>(*n);
  rule.contentType = r.text("contentType").value_or("");
  if (const json::Value* h = r.get("headers", json::Value::Kind::Object, "an object")) {
    for (const auto& [name, value] : h->Members()) {
      if (!value.IsString()) return Expected<int>::Fail("header values must be texts");
      rule.headers.emplace_back(name, value.AsString());
    }
  }
  if (!r.error.empty()) return Expected<int>::Fail(r.error);
  if (rule.status && (*rule.status < 100 || *rule.status > 599)) {
    return Expected<int>::Fail("\"status\" must be between 100 and 599");
  }
  std::lock_guard lock(mu_);
  rule.id = nextId_++;
  rules_.push_back(rule);
  return rule.id;
}

std::optional<FaultRule> Faults::Take(const std::string& method, const std::string& target) {
  std::lock_guard lock(mu_);
  for (auto it = rules_.begin(); it != rules_.end(); ++it) {
    if (!matches(*it, method, target)) continue;
    ++it->hits;
    FaultRule hit = *it;
    if (!it->unlimited && --it->remaining <= 0) rules_.erase(it);
    return hit;
  }
  return std::nullopt;
}

json::Value Faults::List() const {
  std::lock_guard lock(mu_);
  json::Value list = json::Value::MakeArray();
  for (const auto& r : rules_) {
    json::Value v = json::Value::MakeObject();
    v["id"] = r.id;
    v["method"] = r.method.empty() ? "*" : r.method;
    v["path"] = r.path;
    v["remaining"] = r.unlimited ? json::Value() : json::Value(r.remaining);
    v["hits"] = r.hits;
    list.PushBack(std::move(v));
  }
  json::Value out = json::Value::MakeObject();
  out["rules"] = std::move(list);
  return out;
}

void Faults::Clear() {
  std::lock_guard lock(mu_);
  rules_.clear();
}

}  // namespace zorv::sandbox
