#pragma once

#include <httplib.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands.h"
#include "faults.h"
#include "journal.h"
#include "state.h"

namespace zorv::sandbox {

// What every request handler works with.
struct Services {
  State& state;
  Faults& faults;
  Journal& journal;
  const CommandRegistry& commands;
  bool testControls = false;
};

// A path of the form /AREA/VERSION/REST...
struct Route {
  std::string area;
  std::string version;
  std::vector<std::string> rest;
};

// Splits a path; no route when the second segment is no version segment
// ("v" and a version such as 1.0.0, or "v-1" for a development client).
std::optional<Route> ParseRoute(std::string_view path);
bool ValidVersionSegment(std::string_view segment);

// Answers one request of the server contract (everything but the test controls).
void HandleRequest(Services& services, const httplib::Request& req, httplib::Response& res);

void HandleMetadata(Services& services, const httplib::Request& req, httplib::Response& res);
void HandleLoginArea(Services& services, const Route& route, const httplib::Request& req,
                     httplib::Response& res);
void HandleLogout(Services& services, const httplib::Request& req, httplib::Response& res);
void HandleCommand(Services& services, const Route& route, const httplib::Request& req,
                   httplib::Response& res);
void HandleClientEndpoint(Services& services, const Route& route, const httplib::Request& req,
                          httplib::Response& res);
void HandleFeedback(const Route& route, httplib::Response& res);

// The test controls under kControlPrefix.
inline constexpr std::string_view kControlPrefix = "/__sandbox/";
void HandleControls(Services& services, const httplib::Request& req, httplib::Response& res);

// The browser sign-in pages.
std::string SignInPage(const std::string& formAction, const std::string& identityProvider,
                       const std::string& problem);
std::string MessagePage(const std::string& title, const std::string& text);
std::string FeedbackPage(const std::string& version);

// Answers.
void SendJson(httplib::Response& res, int status, const json::Value& body);
void SendBackend(httplib::Response& res, const BackendAnswer& answer);
void SendHtml(httplib::Response& res, int status, const std::string& html);
void SendEmpty(httplib::Response& res, int status);

// The user of the request's session, or nullptr (the request is then
// answered 401 by the caller).
const User* SessionUserOf(Services& services, const httplib::Request& req);

}  // namespace zorv::sandbox
