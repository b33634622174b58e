#include "protocol/curl_transport.h"

#include <curl/curl.h>
#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace zorv::protocol {
namespace {

constexpr const char* kDefaultCertificateFolder = "/etc/ssl/certs";

// Collects what arrives for one request.
struct Exchange {
  Response response;
  bool headersComplete = false;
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
// answers, proxy answers): a status line starts a new header block.
size_t onHeader(char* data, size_t size, size_t count, void* user) {
  auto* ex = static_cast<Exchange*>(user);
  const size_t n = size * count;
  std::string_view line(data, n);
  if (line.rfind("HTTP/", 0) == 0) {
    ex->response.Header.Clear();
    ex->headersComplete = false;
    return n;
  }
  if (line == "\r\n" || line == "\n") {
    ex->headersComplete = true;
    return n;
  }
  const size_t colon = line.find(':');
  if (colon == std::string_view::npos) return n;
  ex->response.Header.Add(std::string(trimSpace(line.substr(0, colon))),
                          std::string(trimSpace(line.substr(colon + 1))));
  return n;
}

size_t onBody(char* data, size_t size, size_t count, void* user) {
  auto* ex = static_cast<Exchange*>(user);
  ex->response.Body.append(data, size * count);
  return size * count;
}

const char* environmentValue(const char* name) {
  const char* v = std::getenv(name);
  return (v != nullptr && *v != '\0') ? v : nullptr;
}

void setTrust(CURL* h) {
  const char* folder = environmentValue("SSL_CERT_DIR");
  curl_easy_setopt(h, CURLOPT_CAPATH, folder != nullptr ? folder : kDefaultCertificateFolder);
  const char* bundle = environmentValue("SSL_CERT_FILE");
  if (bundle == nullptr) bundle = environmentValue("CURL_CA_BUNDLE");
  // Without a bundle of the user's, the hashed folder alone is used: loading
  // the system bundle costs far more than looking up the one issuer needed.
  curl_easy_setopt(h, CURLOPT_CAINFO, bundle);
}

void setMethod(CURL* h, const Request& request) {
  if (request.Method == "GET") {
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
  } else if (request.Method == "HEAD") {
    curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
  } else {
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.Body.size()));
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.Body.data());
    if (request.Method != "POST")
      curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, request.Method.c_str());
  }
}

curl_slist* headerList(const Request& request) {
  curl_slist* list = nullptr;
  for (const auto& [name, value] : request.Header.Fields()) {
    // "Name;" is libcurl's way to send a field with an empty value.
    const std::string line = value.empty() ? name + ";" : name + ": " + value;
    list = curl_slist_append(list, line.c_str());
  }
  // Bodies are sent at once, without waiting for an interim answer.
  list = curl_slist_append(list, "Expect:");
  return list;
}

std::string firstCertificate(CURL* h) {
  curl_certinfo* info = nullptr;
  if (curl_easy_getinfo(h, CURLINFO_CERTINFO, &info) != CURLE_OK || info == nullptr ||
      info->num_of_certs < 1) {
    return "";
  }
  for (curl_slist* entry = info->certinfo[0]; entry != nullptr; entry = entry->next) {
    if (std::strncmp(entry->data, "Cert:", 5) == 0) return pemToDER(entry->data + 5);
  }
  return "";
}

}  // namespace

std::string pemToDER(const std::string& pem) {
  BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  if (bio == nullptr) return "";
  X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
  BIO_free(bio);
  if (cert == nullptr) return "";
  unsigned char* der = nullptr;
  const int len = i2d_X509(cert, &der);
  std::string out;
  if (len > 0) out.assign(reinterpret_cast<char*>(der), static_cast<size_t>(len));
  OPENSSL_free(der);
  X509_free(cert);
  return out;
}

CurlTransport::~CurlTransport() {
  if (handle_ != nullptr) curl_easy_cleanup(static_cast<CURL*>(handle_));
}

usererr::Result<Response> CurlTransport::Send(const Request& request) {
  if (handle_ == nullptr) {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    handle_ = curl_easy_init();
    if (handle_ == nullptr) return usererr::Error::Technical(curl_easy_strerror(CURLE_FAILED_INIT));
  }
  CURL* h = static_cast<CURL*>(handle_);
  // Reset keeps the connection and TLS session caches of the handle.
  curl_easy_reset(h);

  Exchange ex;
  char errorText[CURL_ERROR_SIZE] = {0};
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);
  curl_easy_setopt(h, CURLOPT_URL, request.URL.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_TCP_KEEPALIVE, 1L);
  curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(h, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  setTrust(h);
  setMethod(h, request);
  curl_slist* headers = headerList(request);
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, onHeader);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &ex);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, onBody);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &ex);
  if (request.WantCertificate) {
    // Certificates are only reported for a connection set up by this request.
    curl_easy_setopt(h, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(h, CURLOPT_CERTINFO, 1L);
  }

  const CURLcode rc = curl_easy_perform(h);
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, nullptr);
  curl_slist_free_all(headers);

  long status = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  ex.response.StatusCode = static_cast<int>(status);
  if (request.WantCertificate) ex.response.CertificateDER = firstCertificate(h);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, nullptr);

  if (rc != CURLE_OK) {
    std::string text = errorText[0] != '\0' ? errorText : curl_easy_strerror(rc);
    if (ex.headersComplete && status >= 200) {
      // The answer arrived, only its body broke off.
      ex.response.BodyError = usererr::Error::Technical(std::move(text));
      return std::move(ex.response);
    }
    return usererr::Error::Technical(std::move(text));
  }
  return std::move(ex.response);
}

}  // namespace zorv::protocol
