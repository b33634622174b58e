#pragma once

#include <optional>
#include <string>

#include "protocol/http_client.h"
#include "support/usererr/usererr.h"

namespace zorv::protocol {

// A server certificate as shown to the user before trusting a server.
class Certificate {
 public:
  // Reads a DER-encoded certificate; an error when it cannot be decoded or
  // the library that reads it cannot be loaded.
  static usererr::Result<Certificate> FromDER(const std::string& der);

  const std::string& DER() const { return der_; }
  // The subject's distinguished name in its RFC 2253 string form, such as
  // "CN=localhost,O=Example,C=DE".
  const std::string& Subject() const { return subject_; }
  // The SHA-256 digest of the DER encoding (32 bytes).
  const std::string& SHA256() const { return sha256_; }
  // The digest as 64 lower-case hexadecimal digits.
  std::string SHA256Hex() const;

 private:
  std::string der_;
  std::string subject_;
  std::string sha256_;
};

struct CertificateCheckResponse {
  std::optional<protocol::Certificate> Certificate;  // none without TLS
  usererr::MaybeError Error;
};

// A HEAD request on the server URL over a new connection; returns the first
// certificate the server presented. A status other than 200 is an error, and
// the certificate is still returned with it.
CertificateCheckResponse CheckCertificate(const Connection& connection,
                                          const std::string& serverURL);

}  // namespace zorv::protocol
