#include "protocol/curl_transport.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/memory.h"
#include "platform/trust.h"
#include "protocol/curl_library.h"
#include "protocol/http_client.h"
#include "support/localize/localize.h"

namespace zorv::protocol {
namespace {

constexpr size_t kMebibyte = size_t{1} << 20;

// From this size on a body's room is asked to be backed by huge pages.
constexpr size_t kLargeBody = 2 * kMebibyte;

// The spare bytes the JSON parsers need behind a body to read it in place.
constexpr size_t kParserPadding = 64;

// How much of a compressed body had been received and what it had decoded
// to when the last piece that has been decoded completely ended.
struct DecodedSoFar {
  size_t received = 0;
  size_t decoded = 0;
};

// Collects what arrives for one request.
struct Transfer {
  CURL* handle = nullptr;
  Limits limits;
  size_t limit = 0;
  Response response;
  bool headersComplete = false;
  bool tooLarge = false;
  bool hugePages = false;
  size_t receivedAtLastCall = 0;
  DecodedSoFar decodedSoFar;
};

std::string_view trimSpace(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() &&
         (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) {
    s.remove_suffix(1);
  }
  return s;
}

// Called once per header line, for every response libcurl sees (interim
// answers, proxy answers): a status line starts a new header block. libcurl
// itself limits the size of a head.
size_t onHeader(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  std::string_view line(data, n);
  if (line.rfind("HTTP/", 0) == 0) {
    t->response.Header.Clear();
    t->headersComplete = false;
    return n;
  }
  if (line == "\r\n" || line == "\n") {
    t->headersComplete = true;
    return n;
  }
  const size_t colon = line.find(':');
  if (colon == std::string_view::npos) return n;
  t->response.Header.Add(std::string(trimSpace(line.substr(0, colon))),
                         std::string(trimSpace(line.substr(colon + 1))));
  return n;
}

// The body as received (before content decoding) counted by libcurl.
size_t receivedSoFar(const Transfer& t) {
  curl_off_t received = 0;
  Curl().easy_getinfo(t.handle, CURLINFO_SIZE_DOWNLOAD_T, &received);
  return received > 0 ? static_cast<size_t>(received) : 0;
}

// The room to make for the body when `n` more bytes do not fit, with the
// spare bytes behind the end that the JSON parsers read in place instead of
// copying the body. The announced length is that of the encoded body when it
// is compressed: the ratio of decoded to received bytes foretells the whole,
// so that a large compressed body is moved once instead of at every
// doubling. The ratio is taken where the last received piece began, as all
// before it has been decoded (the piece being decoded would make it too
// small); until a piece has ended, from what arrived so far. Room that is
// not written to takes no memory.
size_t bodyRoom(const Transfer& t, size_t n) {
  const std::string& body = t.response.Body;
  const size_t needed = body.size() + n + kParserPadding;
  size_t room = std::max(needed, body.capacity() + body.capacity() / 2);
  curl_off_t announced = -1;
  Curl().easy_getinfo(t.handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
  if (announced > 0 && body.empty()) {
    room = std::max(needed, static_cast<size_t>(announced) + kParserPadding);
  }
  DecodedSoFar so = t.decodedSoFar;
  if (so.received == 0) so = {t.receivedAtLastCall, body.size() + n};
  if (announced > 0 && so.received > 0 && so.received < static_cast<size_t>(announced)) {
    const double expected = static_cast<double>(so.decoded) *
                            (static_cast<double>(announced) / static_cast<double>(so.received));
    if (expected < static_cast<double>(t.limit)) {
      room = std::max(room, static_cast<size_t>(expected * 1.125) + kParserPadding);
    }
  }
  // Never more than the limit allows (a body beyond it is refused anyway).
  return std::max(needed, std::min(room, t.limit + kParserPadding));
}

// The body after content decoding; both sizes are held to the limit.
size_t onBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  std::string& body = t->response.Body;
  const size_t received = receivedSoFar(*t);
  if (body.size() + n > t->limit || received > t->limit) {
    t->tooLarge = true;
    return 0;
  }
  // A new piece was received since the last call: everything before it has
  // been decoded into what the body holds now.
  if (received != t->receivedAtLastCall) {
    t->decodedSoFar = {t->receivedAtLastCall, body.size()};
    t->receivedAtLastCall = received;
  }
  if (body.size() + n + kParserPadding > body.capacity()) {
    size_t room = bodyRoom(*t, n);
    // A large body is written once from start to end: huge pages save most
    // of the page faults of touching it the first time. The hint must come
    // before what was received is copied over, as a huge page can only back
    // a range of which nothing has been touched yet.
    std::string larger;
    larger.reserve(room);
    if (t->hugePages && room >= kLargeBody)
      platform::AdviseHugePages(larger.data(), larger.capacity());
    larger.append(body);
    body.swap(larger);
  }
  body.append(data, n);
  return n;
}

// Also called while received bytes decode to nothing.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  if (receivedSoFar(*t) > t->limit) {
    t->tooLarge = true;
    return 1;
  }
  return 0;
}

const char* environmentValue(const char* name) {
  const char* v = std::getenv(name);
  return (v != nullptr && *v != '\0') ? v : nullptr;
}

void setTrust(const CurlLibrary& curl, CURL* h) {
  const platform::DefaultTrust system = platform::SystemTrust();
  const char* folder = environmentValue("SSL_CERT_DIR");
  curl.easy_setopt(h, CURLOPT_CAPATH, folder != nullptr ? folder : system.certificateFolder);
  const char* bundle = environmentValue("SSL_CERT_FILE");
  if (bundle == nullptr) bundle = environmentValue("CURL_CA_BUNDLE");
  // Without a bundle of the user's, the hashed folder alone is used: loading
  // the system bundle costs far more than looking up the one issuer needed.
  curl.easy_setopt(h, CURLOPT_CAINFO, bundle);
  if (bundle == nullptr && folder == nullptr && system.systemStore) {
    curl.easy_setopt(h, CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_NATIVE_CA));
  }
}

void setMethod(const CurlLibrary& curl, CURL* h, const Request& request) {
  if (request.Method == "GET") {
    curl.easy_setopt(h, CURLOPT_HTTPGET, 1L);
  } else if (request.Method == "HEAD") {
    curl.easy_setopt(h, CURLOPT_NOBODY, 1L);
  } else {
    curl.easy_setopt(h, CURLOPT_POST, 1L);
    curl.easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.Body.size()));
    curl.easy_setopt(h, CURLOPT_POSTFIELDS, request.Body.data());
    if (request.Method != "POST")
      curl.easy_setopt(h, CURLOPT_CUSTOMREQUEST, request.Method.c_str());
  }
}

// Connection set-up is always limited; a transfer that idles is ended,
// except for a request meant to stay open.
void setTimeouts(const CurlLibrary& curl, CURL* h, const Request& request, const Limits& l) {
  curl.easy_setopt(h, CURLOPT_CONNECTTIMEOUT, static_cast<long>(l.ConnectSeconds));
  if (!request.StaysOpen) {
    curl.easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, l.IdleBytesPerSecond);
    curl.easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(l.IdleSeconds));
  }
}

void setLimit(const CurlLibrary& curl, Transfer& t) {
  // A announced length over the limit ends the request before the body.
  curl.easy_setopt(t.handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.limit));
  curl.easy_setopt(t.handle, CURLOPT_NOPROGRESS, 0L);
  curl.easy_setopt(t.handle, CURLOPT_XFERINFOFUNCTION, onProgress);
  curl.easy_setopt(t.handle, CURLOPT_XFERINFODATA, &t);
}

CurlList headerList(const CurlLibrary& curl, const Request& request) {
  CurlList list;
  auto append = [&](const std::string& line) {
    curl_slist* longer = curl.slist_append(list.get(), line.c_str());
    if (longer != nullptr) {
      (void)list.release();
      list.reset(longer);
    }
  };
  for (const auto& [name, value] : request.Header.Fields()) {
    // "Name;" is libcurl's way to send a field with an empty value.
    append(value.empty() ? name + ";" : name + ": " + value);
  }
  // Bodies are sent at once, without waiting for an interim answer.
  append("Expect:");
  return list;
}

std::string firstCertificate(const CurlLibrary& curl, CURL* h) {
  curl_certinfo* info = nullptr;
  if (curl.easy_getinfo(h, CURLINFO_CERTINFO, &info) != CURLE_OK || info == nullptr ||
      info->num_of_certs < 1) {
    return "";
  }
  for (curl_slist* entry = info->certinfo[0]; entry != nullptr; entry = entry->next) {
    if (std::strncmp(entry->data, "Cert:", 5) == 0) return PemToDER(entry->data + 5);
  }
  return "";
}

int base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// What the user is told when a transfer ended at a limit.
usererr::Error limitFailure(const Transfer& t, CURLcode rc, std::string libraryText,
                            const CurlLibrary& curl) {
  if (t.tooLarge || rc == CURLE_FILESIZE_EXCEEDED) {
    return UserFacingFailure(localize::Sprintf(localize::ProtocolErrorResponseTooLarge,
                                               static_cast<int>(t.limit / kMebibyte)),
                             std::move(libraryText), true);
  }
  curl_off_t pretransfer = 0;
  curl.easy_getinfo(t.handle, CURLINFO_PRETRANSFER_TIME_T, &pretransfer);
  const Limits& l = t.limits;
  if (pretransfer == 0) {
    return UserFacingFailure(
        localize::Sprintf(localize::ProtocolErrorConnectTimeout, l.ConnectSeconds),
        std::move(libraryText), true);
  }
  return UserFacingFailure(localize::Sprintf(localize::ProtocolErrorAnswerTooSlow,
                                             static_cast<int>(l.IdleBytesPerSecond), l.IdleSeconds),
                           std::move(libraryText), true);
}

bool endedAtLimit(const Transfer& t, CURLcode rc) {
  return t.tooLarge || rc == CURLE_FILESIZE_EXCEEDED || rc == CURLE_OPERATION_TIMEDOUT;
}

}  // namespace

std::string PemToDER(const std::string& pem) {
  static constexpr std::string_view kBegin = "-----BEGIN CERTIFICATE-----";
  static constexpr std::string_view kEnd = "-----END CERTIFICATE-----";
  const size_t begin = pem.find(kBegin);
  if (begin == std::string::npos) return "";
  const size_t end = pem.find(kEnd, begin + kBegin.size());
  if (end == std::string::npos) return "";
  std::string der;
  unsigned int bits = 0;
  int count = 0;
  for (size_t i = begin + kBegin.size(); i < end; ++i) {
    const char c = pem[i];
    if (c == '\r' || c == '\n' || c == ' ' || c == '\t') continue;
    if (c == '=') break;
    const int v = base64Value(c);
    if (v < 0) return "";
    bits = (bits << 6) | static_cast<unsigned int>(v);
    count += 6;
    if (count >= 8) {
      count -= 8;
      der.push_back(static_cast<char>((bits >> count) & 0xff));
    }
  }
  return der;
}

CurlTransport::~CurlTransport() = default;

usererr::Result<Response> CurlTransport::Send(const Request& request) {
  auto loaded = LoadCurl();
  if (!loaded) return loaded.error();
  const CurlLibrary& curl = **loaded;
  if (!handle_) {
    handle_.reset(curl.easy_init());
    if (!handle_) return usererr::Error::Technical(curl.easy_strerror(CURLE_FAILED_INIT));
  }
  CURL* h = handle_.get();
  // Reset keeps the connection and TLS session caches of the handle.
  curl.easy_reset(h);

  Transfer t;
  t.handle = h;
  t.limits = limits_;
  t.limit = limits_.BodyBytes;
  t.hugePages = request.LargeBodyInHugePages;
  char errorText[CURL_ERROR_SIZE] = {0};
  curl.easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);
  curl.easy_setopt(h, CURLOPT_URL, request.URL.c_str());
  curl.easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl.easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  curl.easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl.easy_setopt(h, CURLOPT_TCP_KEEPALIVE, 1L);
  curl.easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");
  curl.easy_setopt(h, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  setTrust(curl, h);
  setMethod(curl, h, request);
  setTimeouts(curl, h, request, limits_);
  setLimit(curl, t);
  const CurlList headers = headerList(curl, request);
  curl.easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
  curl.easy_setopt(h, CURLOPT_HEADERFUNCTION, onHeader);
  curl.easy_setopt(h, CURLOPT_HEADERDATA, &t);
  curl.easy_setopt(h, CURLOPT_WRITEFUNCTION, onBody);
  curl.easy_setopt(h, CURLOPT_WRITEDATA, &t);
  if (request.WantCertificate) {
    // Certificates are only reported for a connection set up by this request.
    curl.easy_setopt(h, CURLOPT_FRESH_CONNECT, 1L);
    curl.easy_setopt(h, CURLOPT_CERTINFO, 1L);
  }

  const CURLcode rc = curl.easy_perform(h);
  curl.easy_setopt(h, CURLOPT_HTTPHEADER, nullptr);

  long status = 0;
  curl.easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  t.response.StatusCode = static_cast<int>(status);
  if (request.WantCertificate) t.response.CertificateDER = firstCertificate(curl, h);
  curl.easy_setopt(h, CURLOPT_ERRORBUFFER, nullptr);

  if (rc != CURLE_OK) {
    std::string text = errorText[0] != '\0' ? errorText : curl.easy_strerror(rc);
    usererr::Error failure = endedAtLimit(t, rc) ? limitFailure(t, rc, std::move(text), curl)
                                                 : usererr::Error::Technical(std::move(text));
    const bool overSize = t.tooLarge || rc == CURLE_FILESIZE_EXCEEDED;
    if ((t.headersComplete || overSize) && status >= 200) {
      // The answer arrived, only its body broke off.
      t.response.Body.clear();
      t.response.BodyError = std::move(failure);
      return std::move(t.response);
    }
    return failure;
  }
  return std::move(t.response);
}

}  // namespace zorv::protocol
