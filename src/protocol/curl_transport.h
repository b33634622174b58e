#pragma once

#include "protocol/curl_library.h"
#include "protocol/transport.h"

namespace zorv::protocol {

// HTTP over libcurl with one easy handle for the whole run, so connections
// to the server are reused. libcurl is loaded and initialised on the first
// request only. Every request has a connect and an idle time-out (see
// Limits), and its head and body, before and after content decoding, are
// held to the size limit.
// TLS peers are verified against the system's hashed certificate folder
// (SSL_CERT_DIR, default /etc/ssl/certs) and, when SSL_CERT_FILE or
// CURL_CA_BUNDLE names one, a certificate bundle. Proxies come from the
// standard environment variables; redirects are never followed; only http
// and https are spoken.
class CurlTransport : public Transport {
 public:
  explicit CurlTransport(Limits limits = kDefaultLimits) : limits_(limits) {}
  ~CurlTransport() override;
  CurlTransport(const CurlTransport&) = delete;
  CurlTransport& operator=(const CurlTransport&) = delete;

  usererr::Result<Response> Send(const Request& request) override;

 private:
  Limits limits_;
  CurlEasy handle_;
};

// The DER form of a PEM certificate (its base64 text decoded); empty when it
// cannot be read.
std::string PemToDER(const std::string& pem);

}  // namespace zorv::protocol
