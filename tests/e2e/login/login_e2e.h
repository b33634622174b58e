#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "harness.h"
#include "support/json/json.h"

// Shared steps of the login tests: a TLS sandbox, a temporary home whose
// runs trust the sandbox's certificate, the sandbox's fault rules and
// request journal, and the state the login leaves on disk.
namespace zorv::e2e::login {

// Seed users and accounts of the sandbox.
inline constexpr const char* kAlice = "alice";
inline constexpr const char* kAlicePassword = "Sandbox-Alice-1";
inline constexpr const char* kCarol = "carol";
inline constexpr const char* kCarolPassword = "Sandbox-Carol-1";
inline constexpr const char* kCarolIdp = "corp-idp";
inline constexpr const char* kCarolJwt =
    "eyJhbGciOiJSUzI1NiIsInR5cCI6IkpXVCIsImtpZCI6InNhbmRib3gtMSJ9."
    "eyJzdWIiOiJjYXJvbCIsImlzcyI6Imh0dHBzOi8vY29ycC1pZHAuZXhhbXBsZS5jb20iLCJhdWQiOiJ6b3J2IiwiZXhwIj"
    "o0MTAyNDQ0ODAwfQ.c2FuZGJveCBzaWduYXR1cmUgZm9yIGNhcm9s";
inline constexpr const char* kDemoSubdomain = "ostrel-demo";
inline constexpr const char* kDemoGUID = "89d5e7d1-dfa7-443d-b054-75467452d987";
inline constexpr const char* kPartnerLabGUID = "202b4363-631d-453a-9162-14febae62f96";
inline constexpr const char* kBuiltInDefaultServer = "https://cli.zorv.example";

class LoginE2E : public ::testing::Test {
 protected:
  LoginE2E();
  void SetUp() override;

  // The environment of a run: the home, the sandbox's CA, and `extra`.
  std::map<std::string, std::string> env(
      const std::map<std::string, std::string>& extra = {}) const;
  RunOutput zorv(const std::vector<std::string>& args,
                 const std::optional<std::string>& input = std::nullopt,
                 const std::map<std::string, std::string>& extra = {}) const;
  std::unique_ptr<PtySession> pty(const std::vector<std::string>& args,
                                  const std::map<std::string, std::string>& extra = {}) const;

  // "login --url <sandbox> --user alice --password ..." and `more`.
  std::vector<std::string> aliceLogin(const std::vector<std::string>& more = {}) const;

  // Adds a fault rule (its JSON description) to the sandbox.
  void fault(const std::string& rule) const;
  // How many requests the sandbox received whose method is `method` and
  // whose path starts with `pathPrefix`.
  int requests(const std::string& method, const std::string& pathPrefix) const;
  // Completes a pending single sign-on at its page like a user in the
  // browser: fetches the form and submits it.
  void signInAt(const std::string& pageURL, const std::string& user, const std::string& password,
                const std::string& action = "signin") const;
  // The address the sign-in page's form is sent to (its path).
  std::string formPath(const std::string& pageURL) const;
  // Submits the sign-in form; the HTTP status of the answer.
  long submitSignIn(const std::string& formPath, const std::string& user,
                    const std::string& password, const std::string& action = "signin") const;

  // The configuration file as JSON (null when it cannot be read).
  json::Value config() const;
  void writeConfig(const json::Value& value) const;
  // The session cache file, or empty when there is none.
  std::string sessionFile() const;
  // Nothing of a login is on disk: no session, no user identity.
  void expectLoggedOut(const std::string& label) const;

  std::string versionSegment() const;

  Sandbox sandbox_;
  TempHome home_;
};

// Waits until `text` occurs at least `count` times in the session's output.
bool ExpectCount(PtySession& session, const std::string& text, size_t count,
                 std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Waits until the line that follows `prefix` in the session's output is
// complete and returns it (up to the first blank or the line end).
std::string WordAfter(PtySession& session, const std::string& prefix);

// A member of a JSON object, or null.
const json::Value& Member(const json::Value& object, const std::string& key);

}  // namespace zorv::e2e::login
