#include "client_state.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/json/json.h"

namespace zorv::e2e::clientcommands {
namespace {

std::string hexDigestPrefix(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < 16 && i < length; ++i) {
    hex.push_back(kHex[digest[i] >> 4]);
    hex.push_back(kHex[digest[i] & 0xf]);
  }
  return hex;
}

}  // namespace

std::string VersionSegment() { return "v1.0.0"; }

std::string SessionFile(const TempHome& home) {
  return home.CacheHome() + "/Ostrel/zorv/" + hexDigestPrefix(home.ConfigFile()) + "/session";
}

Login PrepareLogin(const TempHome& home, const Sandbox& sandbox, const std::string& user,
                   const std::string& password, const std::string& subdomain,
                   const std::string& displayName) {
  Login login;
  const HttpResponse answer =
      HttpRequest("POST", sandbox.URL() + "/login/" + VersionSegment(),
                  R"({"userName":")" + user + R"(","password":")" + password + R"("})",
                  {{"Content-Type", "application/json"}});
  EXPECT_EQ(answer.status, 200) << answer.body;
  auto body = json::Parse(answer.body);
  EXPECT_TRUE(body.ok()) << answer.body;
  if (body.ok()) {
    if (const json::Value* mail = body->FindIgnoreCase("Mail")) login.mail = mail->AsString();
    if (const json::Value* issuer = body->FindIgnoreCase("Issuer")) {
      login.issuer = issuer->AsString();
    }
  }
  auto session = answer.headers.find("x-tazu-sessionid");
  EXPECT_NE(session, answer.headers.end());
  if (session != answer.headers.end()) login.sessionID = session->second;

  std::filesystem::create_directories(std::filesystem::path(home.ConfigFile()).parent_path());
  WriteFile(home.ConfigFile(), R"({
    "ServerURL": ")" + sandbox.URL() +
                                   R"(",
    "UserName": ")" + user + R"(",
    "CustomIdp": "",
    "Version": "1.0.0",
    "TargetHierarchy": [
        {
            "Type": "globalaccount",
            "Subdomain": ")" + subdomain +
                                   R"(",
            "ID": "",
            "DisplayName": ")" + displayName +
                                   R"(",
            "DirectoryFeatures": null
        }
    ],
    "Favorites": null,
    "Authentication": {
        "Mail": ")" + login.mail + R"(",
        "Issuer": ")" + login.issuer +
                                   R"("
    },
    "TrustedURLs": [")" + sandbox.URL() +
                                   R"("],
    "Autocomplete": null,
    "Settings": {
        "commands.experimental": "default",
        "format": "default",
        "login.securestore": "false",
        "login.showglobalaccounts": "default",
        "login.sso": "default",
        "target.hierarchy": "default",
        "theme": "default",
        "verbose": "default"
    }
})");
  const std::string sessionFile = SessionFile(home);
  std::filesystem::create_directories(std::filesystem::path(sessionFile).parent_path());
  WriteFile(sessionFile, login.sessionID);
  return login;
}

std::vector<JournalEntry> Journal(const Sandbox& sandbox) {
  std::vector<JournalEntry> entries;
  const HttpResponse answer = HttpRequest("GET", sandbox.URL() + "/__sandbox/journal");
  auto body = json::Parse(answer.body);
  if (!body.ok()) return entries;
  const json::Value* requests = body->Find("requests");
  if (requests == nullptr) return entries;
  for (const json::Value& request : requests->Items()) {
    JournalEntry entry;
    if (const json::Value* v = request.Find("method")) entry.method = v->AsString();
    if (const json::Value* v = request.Find("path")) entry.path = v->AsString();
    if (const json::Value* v = request.Find("status"))
      entry.status = static_cast<int>(v->AsNumber());
    if (const json::Value* headers = request.Find("headers")) {
      if (const json::Value* v = headers->Find("x-tazu-sessionid")) {
        entry.sessionHeader = v->AsString();
      }
    }
    entries.push_back(entry);
  }
  return entries;
}

bool Dispatched(const std::vector<std::string>& args) {
  TempHome home;
  const RunOutput r = RunZorv(home, args, {{"ZORV_DEFAULTSERVER", "http://127.0.0.1:9"}});
  return r.err.find("Not implemented") == std::string::npos;
}

void MakeExecutable(const std::string& path) { ::chmod(path.c_str(), 0755); }

}  // namespace zorv::e2e::clientcommands
