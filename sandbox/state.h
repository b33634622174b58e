#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "accounts.h"
#include "seed.h"
#include "support/json/json.h"

namespace zorv::sandbox {

// A browser single sign-on in progress, from the login check that handed out
// its ID until the client's waiting request has been answered.
struct PendingLogin {
  enum class Outcome { Pending, SignedIn, Abandoned, Refused };
  std::string identityProvider;
  std::chrono::steady_clock::time_point created;
  Outcome outcome = Outcome::Pending;
  std::string userName;  // who signed in
  int failedAttempts = 0;
  bool clientWaiting = false;
};

// The whole mutable state of the server. Every handler works on it with
// `mu` held; waiting handlers wait on `changed`.
class State {
 public:
  // The two times, when given, replace the seed's.
  State(SeedData seed, std::optional<std::chrono::milliseconds> loginTimeout,
        std::optional<std::chrono::milliseconds> creationDelay);

  // Back to how the server started: accounts, users, sessions, pending
  // logins, the settings below and the catalogue.
  void Reset();

  std::mutex mu;
  std::condition_variable changed;
  bool stopping = false;

  // Settings that tests may change at run time.
  std::string serverVersion;
  std::chrono::milliseconds browserLoginTimeout;
  std::chrono::milliseconds subaccountCreationDelay;

  void SetCatalogue(std::string text);
  const std::string& CatalogueText() const { return catalogueText_; }
  const std::string& ETag() const { return etag_; }
  bool HasCommand(std::string_view qualifiedType, std::string_view action) const;

  // Identity.
  const User* FindUser(std::string_view name) const;  // by user name
  // The user who may sign in with these credentials at the identity provider.
  const User* CheckPassword(std::string_view nameOrMail, std::string_view password,
                            std::string_view identityProvider) const;
  const User* CheckJwt(std::string_view token, std::string_view identityProvider) const;
  bool KnownIdentityProvider(std::string_view name) const;

  // Sessions: random, unguessable identifiers naming a user.
  std::string NewSession(const User& user);
  const User* SessionUser(std::string_view sessionId) const;
  bool EndSession(std::string_view sessionId);
  void EndAllSessions() { sessions_.clear(); }

  std::map<std::string, PendingLogin> pendingLogins;
  // Forgets sign-ins nobody finished long ago.
  void ExpirePendingLogins(std::chrono::steady_clock::time_point now);

  Accounts accounts;
  json::Value regions;
  std::vector<const Node*> VisibleGlobalAccounts(const User& user) const;
  bool MaySee(const User& user, std::string_view globalAccountGuid) const;
  void Grant(std::string_view userName, const std::string& globalAccountGuid);

 private:
  SeedData seed_;
  std::chrono::milliseconds initialLoginTimeout_;
  std::chrono::milliseconds initialCreationDelay_;
  std::vector<User> users_;
  std::map<std::string, std::string, std::less<>> sessions_;  // session ID -> user name
  std::string catalogueText_;
  std::string etag_;
  json::Value catalogue_;
};

}  // namespace zorv::sandbox
