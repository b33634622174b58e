#include "http_util.h"
#include "service.h"

namespace zorv::sandbox {

namespace {

std::vector<std::string> split(std::string_view path) {
  std::vector<std::string> parts;
  size_t start = 1;  // after the leading "/"
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    parts.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

void notAllowed(httplib::Response& res) { SendEmpty(res, 405); }

void serveRoot(const httplib::Request& req, httplib::Response& res) {
  if (req.method != "GET" && req.method != "HEAD") return notAllowed(res);
  res.status = 200;
  res.set_content("zorv sandbox CLI server\n", "text/plain; charset=utf-8");
}

}  // namespace

// "v-1", or "v", dot-separated numbers and an optional "-" or "+" suffix.
bool ValidVersionSegment(std::string_view segment) {
  if (segment == "v-1") return true;
  if (segment.size() < 2 || segment[0] != 'v') return false;
  bool digitBefore = false;
  for (size_t i = 1; i < segment.size(); ++i) {
    const char c = segment[i];
    if (c >= '0' && c <= '9') {
      digitBefore = true;
    } else if (c == '.' && digitBefore && i + 1 < segment.size()) {
      digitBefore = false;
    } else if ((c == '-' || c == '+') && digitBefore) {
      for (char t : segment.substr(i + 1)) {
        const bool ok = (t >= '0' && t <= '9') || (t >= 'a' && t <= 'z') ||
                        (t >= 'A' && t <= 'Z') || t == '.' || t == '-' || t == '+';
        if (!ok) return false;
      }
      return true;
    } else {
      return false;
    }
  }
  return digitBefore;
}

std::optional<Route> ParseRoute(std::string_view path) {
  if (path.empty() || path[0] != '/') return std::nullopt;
  std::vector<std::string> parts = split(path);
  if (parts.size() < 2 || !ValidVersionSegment(parts[1])) return std::nullopt;
  Route r;
  r.area = parts[0];
  r.version = parts[1];
  r.rest.assign(parts.begin() + 2, parts.end());
  return r;
}

void HandleRequest(Services& services, const httplib::Request& req, httplib::Response& res) {
  if (req.path == "/") return serveRoot(req, res);
  const std::optional<Route> route = ParseRoute(req.path);
  if (!route) return SendEmpty(res, 404);
  const bool get = req.method == "GET" || req.method == "HEAD";
  const bool post = req.method == "POST";
  const bool bare = route->rest.empty();
  if (route->area == "commandMetadata" && bare) {
    return get ? HandleMetadata(services, req, res) : notAllowed(res);
  }
  if (route->area == "login") return HandleLoginArea(services, *route, req, res);
  if (route->area == "logout" && bare) {
    return post ? HandleLogout(services, req, res) : notAllowed(res);
  }
  if (route->area == "command" && !bare) {
    return post ? HandleCommand(services, *route, req, res) : notAllowed(res);
  }
  if (route->area == "client" && route->rest.size() == 1) {
    return post ? HandleClientEndpoint(services, *route, req, res) : notAllowed(res);
  }
  if (route->area == "feedback" && bare) {
    return get ? HandleFeedback(*route, res) : notAllowed(res);
  }
  SendEmpty(res, 404);
}

void HandleMetadata(Services& services, const httplib::Request& req, httplib::Response& res) {
  std::lock_guard lock(services.state.mu);
  const std::string& etag = services.state.ETag();
  res.set_header("ETag", etag);
  if (req.get_header_value("If-None-Match") == etag) {
    res.status = 304;
    return;
  }
  res.status = 200;
  res.set_content(services.state.CatalogueText(), "application/json");
}

void HandleFeedback(const Route& route, httplib::Response& res) {
  SendHtml(res, 200, FeedbackPage(route.version));
}

void SendJson(httplib::Response& res, int status, const json::Value& body) {
  res.status = status;
  res.set_content(json::Write(body), "application/json");
}

void SendBackend(httplib::Response& res, const BackendAnswer& answer) {
  res.status = 200;
  res.set_header("X-TAZU-Backend-Status", std::to_string(answer.status));
  if (!answer.message.empty()) res.set_header("X-TAZU-Backend-Message", answer.message);
  res.set_header("X-TAZU-Backend-MediaType", answer.mediaType);
  res.set_content(answer.body, answer.mediaType);
}

void SendHtml(httplib::Response& res, int status, const std::string& html) {
  res.status = status;
  res.set_content(html, "text/html; charset=utf-8");
}

void SendEmpty(httplib::Response& res, int status) { res.status = status; }

const User* SessionUserOf(Services& services, const httplib::Request& req) {
  return services.state.SessionUser(req.get_header_value("X-TAZU-SessionId"));
}

}  // namespace zorv::sandbox
