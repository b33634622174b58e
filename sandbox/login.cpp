#include "http_util.h"
#include "random.h"
#include "service.h"

namespace zorv::sandbox {

namespace {

using Clock = std::chrono::steady_clock;

std::string field(const json::Value& body, const char* key) {
  const json::Value* v = body.FindIgnoreCase(key);
  return v != nullptr && v->IsString() ? v->AsString() : "";
}

void sendLoginSuccess(State& state, const User& user, httplib::Response& res) {
  res.set_header("X-TAZU-SessionId", state.NewSession(user));
  json::Value body = json::Value::MakeObject();
  body["Mail"] = user.mail;
  body["Issuer"] = user.issuer;
  SendJson(res, 200, body);
}

// GET /login/V[/browser][/idp/NAME]: whether a login is possible; the browser
// check opens a pending sign-in.
void loginCheck(Services& s, bool browser, const std::string& idp, httplib::Response& res) {
  std::lock_guard lock(s.state.mu);
  if (!idp.empty() && !s.state.KnownIdentityProvider(idp)) {
    res.set_header("X-TAZU-Server-Message", "Unknown identity provider '" + idp + "'.");
    return SendEmpty(res, 400);
  }
  const std::string id = NewUuid();
  if (browser) {
    s.state.ExpirePendingLogins(Clock::now());
    PendingLogin p;
    p.identityProvider = idp;
    p.created = Clock::now();
    s.state.pendingLogins[id] = p;
  }
  json::Value body = json::Value::MakeObject();
  body["LoginID"] = id;
  SendJson(res, 200, body);
}

// POST /login/V: password or JWT login.
void login(Services& s, const httplib::Request& req, httplib::Response& res) {
  auto body = json::Parse(req.body);
  if (!body.ok() || !body->IsObject()) return SendEmpty(res, 400);
  const std::string idp = field(*body, "customIdp");
  const std::string jwt = field(*body, "jwt");
  std::lock_guard lock(s.state.mu);
  const User* user = nullptr;
  if (idp.empty() || s.state.KnownIdentityProvider(idp)) {
    user = jwt.empty()
               ? s.state.CheckPassword(field(*body, "userName"), field(*body, "password"), idp)
               : s.state.CheckJwt(jwt, idp);
  }
  if (user == nullptr) return SendEmpty(res, 401);
  sendLoginSuccess(s.state, *user, res);
}

// POST /login/V/browser/ID: held open until the user has signed in in the
// browser, canceled there, or the time is up.
void browserLogin(Services& s, const std::string& id, httplib::Response& res) {
  std::unique_lock lock(s.state.mu);
  auto it = s.state.pendingLogins.find(id);
  if (it == s.state.pendingLogins.end()) return SendEmpty(res, 404);
  if (it->second.clientWaiting) return SendEmpty(res, 409);
  it->second.clientWaiting = true;
  const auto deadline = Clock::now() + s.state.browserLoginTimeout;
  const bool finished = s.state.changed.wait_until(lock, deadline, [&] {
    auto p = s.state.pendingLogins.find(id);
    return s.state.stopping || p == s.state.pendingLogins.end() ||
           p->second.outcome != PendingLogin::Outcome::Pending;
  });
  auto p = s.state.pendingLogins.find(id);
  if (p == s.state.pendingLogins.end()) return SendEmpty(res, 404);  // reset meanwhile
  const PendingLogin login = p->second;
  s.state.pendingLogins.erase(p);
  if (!finished) return SendEmpty(res, 504);
  switch (login.outcome) {
    case PendingLogin::Outcome::SignedIn:
      if (const User* user = s.state.FindUser(login.userName)) {
        return sendLoginSuccess(s.state, *user, res);
      }
      return SendEmpty(res, 401);
    case PendingLogin::Outcome::Abandoned:
      return SendEmpty(res, 204);
    case PendingLogin::Outcome::Refused:
      return SendEmpty(res, 401);
    case PendingLogin::Outcome::Pending:
      return SendEmpty(res, 503);  // the server is stopping
  }
}

std::string formAction(const Route& route, const std::string& id) {
  return "/login/" + route.version + "/browser/" + id + "/signin";
}

// GET /login/V/browser/ID[/idp/NAME]: the sign-in page.
void signInPage(Services& s, const Route& route, const std::string& id, httplib::Response& res) {
  std::lock_guard lock(s.state.mu);
  auto it = s.state.pendingLogins.find(id);
  if (it == s.state.pendingLogins.end()) {
    return SendHtml(res, 404,
                    MessagePage("Sign-in not found",
                                "This sign-in link is not valid or has expired. "
                                "Run the login of zorv again."));
  }
  if (it->second.outcome != PendingLogin::Outcome::Pending) {
    return SendHtml(
        res, 200,
        MessagePage("Sign-in finished", "This sign-in is finished. You can close this window."));
  }
  SendHtml(res, 200, SignInPage(formAction(route, id), it->second.identityProvider, ""));
}

// POST /login/V/browser/ID/signin: the submitted sign-in form.
void signIn(Services& s, const Route& route, const std::string& id, const httplib::Request& req,
            httplib::Response& res) {
  const auto form = ParseForm(req.body);
  auto value = [&](const char* k) {
    auto f = form.find(k);
    return f == form.end() ? std::string() : f->second;
  };
  std::lock_guard lock(s.state.mu);
  auto it = s.state.pendingLogins.find(id);
  if (it == s.state.pendingLogins.end()) {
    return SendHtml(
        res, 404,
        MessagePage("Sign-in not found", "This sign-in link is not valid or has expired."));
  }
  PendingLogin& p = it->second;
  if (p.outcome != PendingLogin::Outcome::Pending) {
    return SendHtml(res, 409, MessagePage("Sign-in finished", "This sign-in is already finished."));
  }
  if (value("action") == "cancel") {
    p.outcome = PendingLogin::Outcome::Abandoned;
    s.state.changed.notify_all();
    return SendHtml(
        res, 200,
        MessagePage("Sign-in canceled", "The sign-in was canceled. You can close this window."));
  }
  const User* user = s.state.CheckPassword(value("user"), value("password"), p.identityProvider);
  if (user != nullptr) {
    p.outcome = PendingLogin::Outcome::SignedIn;
    p.userName = user->userName;
    s.state.changed.notify_all();
    return SendHtml(res, 200,
                    MessagePage("Signed in", "You are signed in as " + user->mail +
                                                 ". You can close this window and "
                                                 "return to zorv."));
  }
  if (++p.failedAttempts >= 3) {
    p.outcome = PendingLogin::Outcome::Refused;
    s.state.changed.notify_all();
    return SendHtml(res, 401,
                    MessagePage("Sign-in failed",
                                "The sign-in failed three times. Run the login of zorv "
                                "again."));
  }
  SendHtml(res, 200,
           SignInPage(formAction(route, id), p.identityProvider, "Wrong user name or password."));
}

}  // namespace

void HandleLoginArea(Services& s, const Route& route, const httplib::Request& req,
                     httplib::Response& res) {
  const auto& r = route.rest;
  const bool get = req.method == "GET" || req.method == "HEAD";
  const bool post = req.method == "POST";
  const bool browser = !r.empty() && r[0] == "browser";
  const size_t at = browser ? 1 : 0;  // where an "/idp/NAME" of a check begins
  if (get && r.size() == at) return loginCheck(s, browser, "", res);
  if (get && r.size() == at + 2 && r[at] == "idp") return loginCheck(s, browser, r[at + 1], res);
  if (post && r.empty()) return login(s, req, res);
  if (browser && r.size() >= 2 && r[1] != "idp") {
    const std::string& id = r[1];
    if (get && (r.size() == 2 || (r.size() == 4 && r[2] == "idp"))) {
      return signInPage(s, route, id, res);
    }
    if (post && r.size() == 2) return browserLogin(s, id, res);
    if (post && r.size() == 3 && r[2] == "signin") return signIn(s, route, id, req, res);
  }
  SendEmpty(res, get || post ? 404 : 405);
}

void HandleLogout(Services& s, const httplib::Request& req, httplib::Response& res) {
  std::lock_guard lock(s.state.mu);
  SendEmpty(res, s.state.EndSession(req.get_header_value("X-TAZU-SessionId")) ? 200 : 401);
}

}  // namespace zorv::sandbox
