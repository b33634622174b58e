#pragma once

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>
#include <string>

#include "expected.h"

namespace zorv::sandbox {

// A self-signed certificate for "localhost" and 127.0.0.1 with its private
// key, made in memory on every start. The certificate is its own CA: a client
// trusts the sandbox by pointing its CA bundle at the PEM text.
class Certificate {
 public:
  static Expected<std::shared_ptr<Certificate>> Create();
  ~Certificate();
  Certificate(const Certificate&) = delete;
  Certificate& operator=(const Certificate&) = delete;

  X509* cert() const { return cert_; }
  EVP_PKEY* key() const { return key_; }
  // The certificate in PEM form (what the CA file holds).
  const std::string& Pem() const { return pem_; }

 private:
  Certificate() = default;
  X509* cert_ = nullptr;
  EVP_PKEY* key_ = nullptr;
  std::string pem_;
};

// Writes `content` to `path` through a temporary file and a rename.
Expected<bool> WriteFileAtomically(const std::string& path, const std::string& content);

}  // namespace zorv::sandbox
