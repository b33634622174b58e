#include "state.h"

#include <openssl/evp.h>

#include "random.h"

namespace zorv::sandbox {

namespace {

std::string sha256Hex(std::string_view text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_Digest(text.data(), text.size(), digest, &n, EVP_sha256(), nullptr);
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < n; ++i) {
    out += digits[digest[i] >> 4];
    out += digits[digest[i] & 0xf];
  }
  return out;
}

// Passwords are compared in time that does not depend on where they differ.
bool sameSecret(std::string_view a, std::string_view b) {
  unsigned char diff = a.size() == b.size() ? 0 : 1;
  for (size_t i = 0; i < a.size(); ++i) {
    diff |= static_cast<unsigned char>(a[i] ^ (i < b.size() ? b[i] : 0));
  }
  return diff == 0;
}

}  // namespace

State::State(SeedData seed, std::optional<std::chrono::milliseconds> loginTimeout,
             std::optional<std::chrono::milliseconds> creationDelay)
    : seed_(std::move(seed)),
      initialLoginTimeout_(loginTimeout.value_or(seed_.browserLoginTimeout)),
      initialCreationDelay_(creationDelay.value_or(seed_.subaccountCreationDelay)) {
  Reset();
}

void State::Reset() {
  serverVersion = seed_.serverVersion;
  browserLoginTimeout = initialLoginTimeout_;
  subaccountCreationDelay = initialCreationDelay_;
  SetCatalogue(seed_.catalogueText);
  accounts = Accounts();
  for (const auto& n : seed_.nodes) accounts.Add(n);
  users_ = seed_.users;
  regions = seed_.regions;
  sessions_.clear();
  pendingLogins.clear();
  changed.notify_all();
}

void State::SetCatalogue(std::string text) {
  catalogueText_ = std::move(text);
  etag_ = "\"" + sha256Hex(catalogueText_).substr(0, 20) + "\"";
  auto doc = json::Parse(catalogueText_);
  catalogue_ = doc.ok() ? std::move(doc).value() : json::Value();
}

bool State::HasCommand(std::string_view qualifiedType, std::string_view action) const {
  const size_t slash = qualifiedType.find('/');
  const std::string group(slash == std::string_view::npos ? "" : qualifiedType.substr(0, slash));
  const std::string object(slash == std::string_view::npos ? qualifiedType
                                                           : qualifiedType.substr(slash + 1));
  const json::Value* groups = catalogue_.FindIgnoreCase("groups");
  const json::Value* g = groups != nullptr ? groups->Find(group) : nullptr;
  const json::Value* types = g != nullptr ? g->FindIgnoreCase("objectTypes") : nullptr;
  const json::Value* o = types != nullptr ? types->Find(object) : nullptr;
  const json::Value* actions = o != nullptr ? o->FindIgnoreCase("actions") : nullptr;
  return actions != nullptr && actions->Find(action) != nullptr;
}

const User* State::FindUser(std::string_view name) const {
  for (const auto& u : users_) {
    if (u.userName == name) return &u;
  }
  return nullptr;
}

const User* State::CheckPassword(std::string_view nameOrMail, std::string_view password,
                                 std::string_view identityProvider) const {
  for (const auto& u : users_) {
    if ((u.userName == nameOrMail || u.mail == nameOrMail) &&
        u.identityProvider == identityProvider && sameSecret(u.password, password)) {
      return &u;
    }
  }
  return nullptr;
}

const User* State::CheckJwt(std::string_view token, std::string_view identityProvider) const {
  for (const auto& j : seed_.jwts) {
    if (j.identityProvider == identityProvider && sameSecret(j.token, token)) {
      return FindUser(j.userName);
    }
  }
  return nullptr;
}

bool State::KnownIdentityProvider(std::string_view name) const {
  return seed_.identityProviders.count(std::string(name)) > 0;
}

std::string State::NewSession(const User& user) {
  std::string id = RandomHex(32);
  sessions_[id] = user.userName;
  return id;
}

const User* State::SessionUser(std::string_view sessionId) const {
  if (sessionId.empty()) return nullptr;
  auto it = sessions_.find(sessionId);
  return it == sessions_.end() ? nullptr : FindUser(it->second);
}

bool State::EndSession(std::string_view sessionId) {
  auto it = sessions_.find(sessionId);
  if (it == sessions_.end()) return false;
  sessions_.erase(it);
  return true;
}

void State::ExpirePendingLogins(std::chrono::steady_clock::time_point now) {
  const auto limit = std::max(browserLoginTimeout * 2, std::chrono::milliseconds(600000));
  for (auto it = pendingLogins.begin(); it != pendingLogins.end();) {
    if (!it->second.clientWaiting && now - it->second.created > limit) {
      it = pendingLogins.erase(it);
    } else {
      ++it;
    }
  }
}

std::vector<const Node*> State::VisibleGlobalAccounts(const User& user) const {
  std::vector<const Node*> out;
  for (const Node* ga : accounts.GlobalAccounts()) {
    if (user.globalAccounts.count(ga->guid) > 0) out.push_back(ga);
  }
  return out;
}

bool State::MaySee(const User& user, std::string_view globalAccountGuid) const {
  return user.globalAccounts.count(std::string(globalAccountGuid)) > 0;
}

void State::Grant(std::string_view userName, const std::string& globalAccountGuid) {
  for (auto& u : users_) {
    if (u.userName == userName) u.globalAccounts.insert(globalAccountGuid);
  }
}

}  // namespace zorv::sandbox
