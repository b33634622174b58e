#pragma once

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>
#include <string>

#include "expected.h"

namespace zorv::sandbox {

// An OpenSSL object freed by its own function when its owner goes.
template <auto Free>
struct OpenSslFree {
  template <typename T>
  void operator()(T* object) const {
    Free(object);
  }
};
template <typename T, auto Free>
using OpenSslOwned = std::unique_ptr<T, OpenSslFree<Free>>;

// A self-signed certificate for "localhost" and 127.0.0.1 with its private
// key, made in memory on every start. The certificate is its own CA: a client
// trusts the sandbox by pointing its CA bundle at the PEM text.
class Certificate {
 public:
  static Expected<std::shared_ptr<Certificate>> Create();
  Certificate(const Certificate&) = delete;
  Certificate& operator=(const Certificate&) = delete;

  X509* cert() const { return cert_.get(); }
  EVP_PKEY* key() const { return key_.get(); }
  // The certificate in PEM form (what the CA file holds).
  const std::string& Pem() const { return pem_; }

 private:
  Certificate() = default;
  OpenSslOwned<X509, X509_free> cert_;
  OpenSslOwned<EVP_PKEY, EVP_PKEY_free> key_;
  std::string pem_;
};

// Writes `content` to `path` through a temporary file and a rename.
Expected<bool> WriteFileAtomically(const std::string& path, const std::string& content);

}  // namespace zorv::sandbox
