#pragma once

// Test support: a CLI server answering the login's requests from memory, in
// place of the HTTP transport. It knows one user with a password, one JWT,
// and a list of global accounts, and records the requests it received
// (method and path, and the login bodies).

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "protocol/http_client.h"
#include "protocol/transport.h"
#include "support/client/client.h"
#include "support/json/json.h"

namespace zorv::login::testing {

inline constexpr const char* kUser = "anna@example.com";
inline constexpr const char* kPassword = "s3cret pass ";
inline constexpr const char* kJwt = "header.payload.signature";
inline constexpr const char* kSessionID = "session-0123456789abcdef";
inline constexpr const char* kLoginID = "0f8fad5b-d9cb-469f-a165-70867728950e";

class FakeServer : public protocol::Transport {
 public:
  FakeServer() = default;
  FakeServer(const FakeServer&) = delete;
  FakeServer& operator=(const FakeServer&) = delete;

  // The global account list: backend status and body.
  int accountsStatus = 200;
  std::string accountsBody =
      R"([{"guid":"g-1","subdomain":"acme","displayName":"Acme"},)"
      R"({"GUID":"g-2","Subdomain":"beta-co","DisplayName":"Beta Company"}])";
  // An HTTP status that replaces the answer to the catalogue download.
  std::optional<int> metadataStatus;
  // The server message sent with the login answer.
  std::string loginServerMessage;
  std::string accountsServerMessage;
  // Runs when the account list is asked for.
  std::function<void()> onAccountList;

  // "METHOD path" of every request, path without the server URL.
  std::vector<std::string> requests;
  std::vector<json::Value> loginBodies;

  usererr::Result<protocol::Response> Send(const protocol::Request& request) override {
    const std::string path = pathOf(request.URL);
    requests.push_back(request.Method + " " + path);
    const std::string v = client::VersionWithPrefix();
    protocol::Response response;
    response.StatusCode = 200;
    if (request.Method == "HEAD") return response;
    if (request.Method == "GET" && path == "/commandMetadata/" + v) {
      if (metadataStatus) response.StatusCode = *metadataStatus;
      response.Header.Add("ETag", "\"tag-1\"");
      response.Header.Add("X-TAZU-Server-Version", "9.9.9");
      response.Body = "{}";
      return response;
    }
    if (request.Method == "GET" && path.starts_with("/login/" + v)) {
      response.Body = std::string(R"({"LoginID":")") + kLoginID + "\"}";
      return response;
    }
    if (request.Method == "POST" && path.starts_with("/login/" + v)) return login(request);
    if (request.Method == "POST" && path == "/client/" + v + "/globalAccountList") {
      if (onAccountList) onAccountList();
      response.Header.Add("X-TAZU-Backend-Status", std::to_string(accountsStatus));
      if (!accountsServerMessage.empty()) {
        response.Header.Add("X-TAZU-Server-Message", accountsServerMessage);
      }
      response.Body = accountsBody;
      return response;
    }
    response.StatusCode = 404;
    return response;
  }

  int Count(const std::string& methodAndPathPrefix) const {
    int n = 0;
    for (const std::string& r : requests) n += r.starts_with(methodAndPathPrefix) ? 1 : 0;
    return n;
  }

 private:
  static std::string pathOf(const std::string& url) {
    const size_t scheme = url.find("://");
    const size_t slash = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    return slash == std::string::npos ? "" : url.substr(slash);
  }

  static std::string field(const json::Value& body, const char* key) {
    const json::Value* v = body.Find(key);
    return v != nullptr && v->IsString() ? v->AsString() : "";
  }

  protocol::Response login(const protocol::Request& request) {
    protocol::Response response;
    usererr::Result<json::Value> body = json::Parse(request.Body);
    if (!body.ok()) {
      response.StatusCode = 400;
      return response;
    }
    loginBodies.push_back(*body);
    const bool browser = request.URL.find("/browser/") != std::string::npos;
    const bool accepted =
        browser || field(*body, "jwt") == kJwt ||
        (field(*body, "userName") == kUser && field(*body, "password") == kPassword);
    if (!loginServerMessage.empty()) {
      response.Header.Add("X-TAZU-Server-Message", loginServerMessage);
    }
    if (!accepted) {
      response.StatusCode = 401;
      return response;
    }
    response.StatusCode = 200;
    response.Header.Add("X-TAZU-SessionId", kSessionID);
    response.Body = R"({"Mail":"anna@example.com","Issuer":"accounts.example.com"})";
    return response;
  }
};

}  // namespace zorv::login::testing
