#include "protocol/http_client.h"

#include <chrono>
#include <thread>

#include "protocol/curl_library.h"
#include "protocol/curl_transport.h"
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

// Field values may hold visible characters, spaces and tabs, never line
// breaks or other control characters.
bool validHeaderText(const std::string& text) {
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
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

Connection RealConnection() {
  // Never destroyed: the handle is not taken apart at exit.
  static auto* const curl = new CurlTransport();
  static auto* const steady = new SteadyClock();
  return {*curl, *steady};
}

usererr::Result<Request> NewRequest(std::string method, std::string url, std::string body) {
  auto curl = LoadCurl();
  if (!curl) return curl.error();
  const CurlURL parsed((*curl)->url());
  if (!parsed) return usererr::Error::Technical((*curl)->url_strerror(CURLUE_OUT_OF_MEMORY));
  const CURLUcode rc =
      (*curl)->url_set(parsed.get(), CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME);
  if (rc != CURLUE_OK) return usererr::Error::Technical((*curl)->url_strerror(rc));
  Request request;
  request.Method = std::move(method);
  request.URL = std::move(url);
  request.Body = std::move(body);
  return request;
}

usererr::Result<Response> HttpClientDo(const Connection& connection, const Request& request) {
  for (const auto& [name, value] : request.Header.Fields()) {
    if (!validHeaderText(name) || !validHeaderText(value)) {
      return usererr::Error::Technical(
          localize::Sprintf(localize::ProtocolErrorInvalidHeaderValue, name));
    }
  }
  auto response = connection.transport.Send(request);
  if (response && isRedirect(*response)) {
    return usererr::Error::Technical(
        localize::Sprintf(localize::ProtocolErrorRedirectNotSupported));
  }
  return response;
}

}  // namespace zorv::protocol
