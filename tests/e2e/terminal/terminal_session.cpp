#include "terminal_session.h"

#include <gtest/gtest.h>

#include <memory>

namespace zorv::e2e::terminal {
namespace {

std::unique_ptr<Sandbox>& sandbox() {
  static std::unique_ptr<Sandbox> s;
  return s;
}

}  // namespace

void LoggedIn::Start() { sandbox() = std::make_unique<Sandbox>(); }
void LoggedIn::Stop() { sandbox().reset(); }
Sandbox& LoggedIn::Server() { return *sandbox(); }

HttpResponse LoggedIn::Control(const std::string& method, const std::string& path,
                               const std::string& body) {
  return HttpRequest(method, Server().URL() + path, body, {{"Content-Type", "application/json"}});
}

void LoggedIn::Fault(const std::string& rule) {
  const HttpResponse r = Control("POST", "/__sandbox/faults", rule);
  ASSERT_EQ(r.status, 201) << r.body;
}

void LoggedIn::LogIn(const TempHome& home) {
  ASSERT_TRUE(Server().Started()) << Server().Banner();
  ASSERT_EQ(Control("POST", "/__sandbox/reset").status, 204);
  const RunOutput login =
      RunZorv(home, {"login", "--url", Server().URL(), "--user", "alice", "--password",
                     "Sandbox-Alice-1", "--subdomain", "ostrel-demo"});
  ASSERT_EQ(login.exitCode, 0) << login.out << login.err;
}

std::string ShellQuoted(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& w : words) {
    if (!out.empty()) out += ' ';
    out += '\'';
    for (char c : w) {
      if (c == '\'') {
        out += "'\\''";
      } else {
        out += c;
      }
    }
    out += '\'';
  }
  return out;
}

}  // namespace zorv::e2e::terminal
