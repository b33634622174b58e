#include "protocol/http_client.h"

#include <curl/curl.h>

#include <chrono>
#include <thread>

#include "protocol/curl_transport.h"
#include "protocol/messages.h"
#include "support/localize/localize.h"

namespace zorv::protocol {
namespace {

class SteadyClock : public Clock {
 public:
  double Now() override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  void Sleep(int seconds) override {
    if (seconds > 0) std::this_thread::sleep_for(std::chrono::seconds(seconds));
  }
};

Clock* clockOverride = nullptr;
Transport* transportOverride = nullptr;

Transport& transport() {
  if (transportOverride != nullptr) return *transportOverride;
  static CurlTransport curl;
  return curl;
}

// Field values may hold visible characters, spaces and tabs, never line
// breaks or other control characters.
bool validHeaderText(const std::string& text) {
  for (unsigned char c : text) {
    if ((c < 0x20 && c != '\t') || c == 0x7f) return false;
  }
  return true;
}

bool isRedirect(const Response& response) {
  switch (response.StatusCode) {
    case 301:
    case 302:
    case 303:
    case 307:
    case 308:
      return response.Header.Has("Location");
    default:
      return false;
  }
}

}  // namespace

Clock& clock() {
  static SteadyClock steady;
  return clockOverride != nullptr ? *clockOverride : steady;
}

void SetClockForTest(Clock* c) { clockOverride = c; }

void SetTransportForTest(Transport* t) { transportOverride = t; }

usererr::Result<Request> newRequest(std::string method, std::string url, std::string body) {
  CURLU* parsed = curl_url();
  const CURLUcode rc = curl_url_set(parsed, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME);
  curl_url_cleanup(parsed);
  if (rc != CURLUE_OK) return usererr::Error::Technical(curl_url_strerror(rc));
  Request request;
  request.Method = std::move(method);
  request.URL = std::move(url);
  request.Body = std::move(body);
  return request;
}

usererr::Result<Response> httpClientDo(const Request& request) {
  for (const auto& [name, value] : request.Header.Fields()) {
    if (!validHeaderText(name) || !validHeaderText(value)) {
      return usererr::Error::Technical(
          localize::Sprintf(messages::ProtocolErrorInvalidHeaderValue, name));
    }
  }
  auto response = transport().Send(request);
  if (response && isRedirect(*response)) {
    return usererr::Error::Technical(
        localize::Sprintf(localize::ProtocolErrorRedirectNotSupported));
  }
  return response;
}

}  // namespace zorv::protocol
