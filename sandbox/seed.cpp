#include "seed.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "random.h"

namespace zorv::sandbox {

namespace {

const json::Value kEmptyList = json::Value::MakeArray();
constexpr int64_t kDefaultCreatedDate = 1704067200000;  // 2024-01-01T00:00:00Z

// Reads the members of one seed object; remembers the first problem found.
class Fields {
 public:
  Fields(const json::Value& object, std::string where, std::string& error)
      : object_(object), where_(std::move(where)), error_(error) {
    if (!object.IsObject()) fail("is not a JSON object");
  }

  std::string Text(const char* key, bool required = false, std::string fallback = "") {
    const json::Value* v = object_.Find(key);
    if (v == nullptr || v->IsNull()) {
      if (required) fail(std::string("needs \"") + key + "\"");
      return fallback;
    }
    if (!v->IsString()) fail(std::string("\"") + key + "\" must be a text");
    return v->AsString();
  }
  bool Bool(const char* key, bool fallback = false) {
    const json::Value* v = object_.Find(key);
    if (v == nullptr || v->IsNull()) return fallback;
    if (!v->IsBool()) fail(std::string("\"") + key + "\" must be true or false");
    return v->AsBool();
  }
  std::string Number(const char* key, std::string fallback) {
    const json::Value* v = object_.Find(key);
    if (v == nullptr || v->IsNull()) return fallback;
    if (!v->IsNumber()) {
      fail(std::string("\"") + key + "\" must be a number");
      return fallback;
    }
    return v->NumberText();
  }
  double Real(const char* key, double fallback) {
    return std::strtod(Number(key, json::NumberToText(fallback)).c_str(), nullptr);
  }
  int64_t Int(const char* key, int64_t fallback) {
    return static_cast<int64_t>(Real(key, static_cast<double>(fallback)));
  }
  const json::Value& List(const char* key) {
    const json::Value* v = object_.Find(key);
    if (v == nullptr || v->IsNull()) return kEmptyList;
    if (!v->IsArray()) fail(std::string("\"") + key + "\" must be a list");
    return v->IsArray() ? *v : kEmptyList;
  }
  std::vector<std::string> Texts(const char* key) {
    std::vector<std::string> out;
    for (const auto& item : List(key).Items()) {
      if (!item.IsString()) fail(std::string("\"") + key + "\" must be a list of texts");
      out.push_back(item.AsString());
    }
    return out;
  }
  json::Value Raw(const char* key, const json::Value& fallback) {
    const json::Value* v = object_.Find(key);
    return v == nullptr || v->IsNull() ? fallback : *v;
  }
  const std::string& where() const { return where_; }

 private:
  void fail(const std::string& what) {
    if (error_.empty()) error_ = where_ + " " + what;
  }
  const json::Value& object_;
  std::string where_;
  std::string& error_;
};

std::string readFile(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path;
    return "";
  }
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Builds the nodes of the account hierarchy below the seed of one global account.
class TreeReader {
 public:
  TreeReader(SeedData& seed, std::string& error) : seed_(seed), error_(error) {}

  void GlobalAccount(const json::Value& v, size_t index) {
    Fields f(v, "global account " + std::to_string(index + 1), error_);
    Node n = common(f, NodeKind::GlobalAccount);
    n.globalAccount = n.guid;
    n.plan = f.Text("plan", false, n.plan);
    n.billing = f.Text("billing", false, n.billing);
    n.payPerUse = f.Bool("payPerUse");
    n.costCenter = f.Text("costCenter");
    n.contractState = f.Text("contractState", false, n.contractState);
    n.dataResidency = f.Text("dataResidency", false, n.dataResidency);
    n.renewalDate = f.Int("renewalDate", n.createdDate + 31536000000);
    n.usedCapacityBytes = f.Number("usedCapacityBytes", "0");
    if (n.subdomain.empty()) f.Text("subdomain", true);
    children(f, n);
  }

 private:
  Node common(Fields& f, NodeKind kind) {
    Node n;
    n.kind = kind;
    n.guid = f.Text("guid", false, NewUuid());
    n.displayName = f.Text("displayName", true);
    n.subdomain = f.Text("subdomain");
    n.description = f.Text("description");
    n.createdBy = f.Text("createdBy", false, "admin@example.com");
    n.createdDate = f.Int("createdDate", kDefaultCreatedDate);
    n.modifiedDate = f.Int("modifiedDate", n.createdDate);
    n.roleCollections = DefaultRoleCollections(kind);
    if (kind != NodeKind::Directory) {  // directories have no trusts of their own
      n.trusts.push_back(DefaultTrust(n.createdDate));
      for (const auto& t : f.List("trusts").Items()) n.trusts.push_back(trust(t, f.where()));
    }
    if (!seen_.insert(n.guid).second && error_.empty()) {
      error_ = f.where() + " repeats the GUID " + n.guid;
    }
    return n;
  }

  Trust trust(const json::Value& v, const std::string& where) {
    Fields f(v, where + ": trust", error_);
    Trust t;
    t.origin = f.Text("origin", true);
    t.name = f.Text("name", false, t.origin);
    t.description = f.Text("description");
    t.protocol = f.Text("protocol", false, "SAML");
    t.status = f.Text("status", false, "active");
    t.entityId = f.Text("identityProvider");
    t.createdDate = f.Int("createdDate", kDefaultCreatedDate);
    return t;
  }

  void children(Fields& f, Node& n) {
    const std::string guid = n.guid, ga = n.globalAccount;
    const std::string where = f.where();
    const json::Value dirs = f.List("directories");
    const json::Value subs = f.List("subaccounts");
    seed_.nodes.push_back(std::move(n));
    size_t i = 0;
    for (const auto& d : dirs.Items()) {
      directory(d, where + ", directory " + std::to_string(++i), guid, ga);
    }
    i = 0;
    for (const auto& s : subs.Items()) {
      subaccount(s, where + ", subaccount " + std::to_string(++i), guid, ga);
    }
  }

  void directory(const json::Value& v, const std::string& where, const std::string& parent,
                 const std::string& ga) {
    Fields f(v, where, error_);
    Node n = common(f, NodeKind::Directory);
    n.parent = parent;
    n.globalAccount = ga;
    n.features = f.Texts("features");
    if (n.features.empty()) n.features.push_back("DEFAULT");
    // Only a directory that manages its own authorizations has role collections.
    if (!n.HasFeature("AUTHORIZATIONS")) n.roleCollections.clear();
    n.childHierarchyMissing = f.Bool("childHierarchyMissing");
    n.customProperties = f.Raw("customProperties", json::Value::MakeArray());
    children(f, n);
  }

  void subaccount(const json::Value& v, const std::string& where, const std::string& parent,
                  const std::string& ga) {
    Fields f(v, where, error_);
    Node n = common(f, NodeKind::Subaccount);
    n.parent = parent;
    n.globalAccount = ga;
    if (n.subdomain.empty()) f.Text("subdomain", true);
    n.region = f.Text("region", true);
    n.state = f.Text("state", false, "OK");
    n.stateMessage = f.Text("stateMessage", false, n.state == "OK" ? "Subaccount created." : "");
    n.allowBeta = f.Bool("allowBeta");
    n.production = f.Bool("production");
    n.labels = f.Raw("labels", json::Value::MakeObject());
    seed_.nodes.push_back(std::move(n));
  }

  SeedData& seed_;
  std::string& error_;
  std::set<std::string> seen_;
};

void readUsers(const json::Value& list, SeedData& seed, std::string& error) {
  size_t i = 0;
  for (const auto& v : list.Items()) {
    Fields f(v, "user " + std::to_string(++i), error);
    User u;
    u.userName = f.Text("userName", true);
    u.password = f.Text("password", true);
    u.mail = f.Text("mail", false, u.userName);
    u.issuer = f.Text("issuer", false, "accounts.sandbox.example");
    u.identityProvider = f.Text("identityProvider");
    for (const auto& subdomain : f.Texts("globalAccounts")) {
      const Node* ga = nullptr;
      for (const auto& n : seed.nodes) {
        if (n.kind == NodeKind::GlobalAccount && n.subdomain == subdomain) ga = &n;
      }
      if (ga == nullptr && error.empty()) {
        error = f.where() + " names the unknown global account " + subdomain;
      }
      if (ga != nullptr) u.globalAccounts.insert(ga->guid);
    }
    seed.users.push_back(std::move(u));
  }
}

void readJwts(const json::Value& list, const std::string& idp, SeedData& seed, std::string& error) {
  size_t i = 0;
  for (const auto& v : list.Items()) {
    Fields f(v,
             (idp.empty() ? "" : "identity provider " + idp + ": ") + "JWT " + std::to_string(++i),
             error);
    Jwt j{f.Text("token", true), f.Text("userName", true), idp};
    seed.jwts.push_back(std::move(j));
  }
}

// The users who may see a global account hold its administrator role collection.
void grantAdministrators(SeedData& seed) {
  for (auto& n : seed.nodes) {
    if (n.kind != NodeKind::GlobalAccount) continue;
    for (const auto& u : seed.users) {
      if (u.globalAccounts.count(n.guid) > 0) n.roleCollections[0].users.push_back(u.userName);
    }
  }
}

std::string checkReferences(const SeedData& seed) {
  std::set<std::string> users;
  for (const auto& u : seed.users) {
    if (!users.insert(u.userName).second) return "the user " + u.userName + " is defined twice";
    if (!u.identityProvider.empty() && seed.identityProviders.count(u.identityProvider) == 0) {
      return "the user " + u.userName + " names the unknown identity provider " +
             u.identityProvider;
    }
  }
  for (const auto& j : seed.jwts) {
    if (users.count(j.userName) == 0) return "a JWT names the unknown user " + j.userName;
  }
  std::set<std::string> subdomains;
  for (const auto& n : seed.nodes) {
    if (!n.subdomain.empty() && !subdomains.insert(n.subdomain).second) {
      return "the subdomain " + n.subdomain + " is used twice";
    }
  }
  return "";
}

std::string readCatalogue(const json::Value* ref, const std::string& baseDir, SeedData& seed) {
  const bool shipped = ref == nullptr || ref->IsNull() ||
                       (baseDir.empty() && ref->IsString() && ref->AsString() == "catalogue.json");
  if (shipped) {
    seed.catalogueText = std::string(ShippedCatalogue());
  } else if (ref->IsObject()) {
    seed.catalogueText = json::Write(*ref);
  } else if (!ref->IsString()) {
    return "\"catalogue\" must be a file name or a catalogue document";
  } else if (baseDir.empty() && std::filesystem::path(ref->AsString()).is_relative()) {
    return "the catalogue " + ref->AsString() + " is no shipped file and no absolute path";
  } else {
    std::filesystem::path p(ref->AsString());
    if (p.is_relative()) p = std::filesystem::path(baseDir) / p;
    std::string error;
    seed.catalogueText = readFile(p.string(), error);
    if (!error.empty()) return error;
  }
  auto doc = json::Parse(seed.catalogueText);
  if (!doc.ok()) return "the catalogue is not valid JSON: " + doc.error().Message();
  if (!doc->IsObject() || doc->FindIgnoreCase("groups") == nullptr) {
    return "the catalogue has no \"groups\"";
  }
  return "";
}

}  // namespace

Expected<SeedData> ParseSeed(std::string_view text, const std::string& baseDir) {
  auto doc = json::Parse(text);
  if (!doc.ok())
    return Expected<SeedData>::Fail("the seed is not valid JSON: " + doc.error().Message());
  SeedData seed;
  std::string error;
  Fields f(*doc, "the seed", error);
  seed.serverVersion = f.Text("serverVersion", false, seed.serverVersion);
  seed.browserLoginTimeout = std::chrono::milliseconds(
      static_cast<int64_t>(1000 * f.Real("browserLoginTimeoutSeconds", 120)));
  seed.subaccountCreationDelay = std::chrono::milliseconds(
      static_cast<int64_t>(1000 * f.Real("subaccountCreationSeconds", 3)));
  seed.regions = f.List("regions");
  TreeReader tree(seed, error);
  size_t i = 0;
  for (const auto& ga : f.List("globalAccounts").Items()) tree.GlobalAccount(ga, i++);
  for (const auto& idp : f.List("identityProviders").Items()) {
    Fields fi(idp, "an identity provider", error);
    const std::string name = fi.Text("name", true);
    seed.identityProviders.insert(name);
    readJwts(fi.List("jwts"), name, seed, error);
  }
  readJwts(f.List("jwts"), "", seed, error);
  readUsers(f.List("users"), seed, error);
  if (error.empty()) error = checkReferences(seed);
  if (error.empty()) error = readCatalogue(doc->Find("catalogue"), baseDir, seed);
  if (!error.empty()) return Expected<SeedData>::Fail(error);
  grantAdministrators(seed);
  return seed;
}

Expected<SeedData> LoadSeed(const std::string& path) {
  if (path.empty()) return ParseSeed(ShippedSeed(), "");
  std::string error;
  const std::string text = readFile(path, error);
  if (!error.empty()) return Expected<SeedData>::Fail(error);
  std::error_code ec;
  std::filesystem::path base = std::filesystem::absolute(path, ec).parent_path();
  if (ec || base.empty()) base = std::filesystem::path(path).parent_path();
  if (base.empty()) base = ".";  // an empty folder would mean the shipped files
  auto seed = ParseSeed(text, base.string());
  if (!seed.ok()) return Expected<SeedData>::Fail(path + ": " + seed.error());
  return seed;
}

}  // namespace zorv::sandbox
