#pragma once

// libcrypto is loaded at run time, only when a server certificate is shown
// (by then libcurl has brought it into the process anyway). Its headers give
// the types; every call goes through Crypto().
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>

#include "support/usererr/usererr.h"

namespace zorv::protocol {

// The libcrypto functions in use.
#define ZORV_CRYPTO_FUNCTIONS(X) \
  X(d2i_X509)                    \
  X(X509_free)                   \
  X(X509_get_subject_name)       \
  X(X509_NAME_print_ex)          \
  X(X509_digest)                 \
  X(EVP_sha256)                  \
  X(BIO_new)                     \
  X(BIO_s_mem)                   \
  X(BIO_ctrl)                    \
  X(BIO_free)

struct CryptoLibrary {
// The name cannot be parenthesized: it is spelled after ::.
#define ZORV_CRYPTO_MEMBER(name) \
  decltype(&::name) name = nullptr;  // NOLINT(bugprone-macro-parentheses)
  ZORV_CRYPTO_FUNCTIONS(ZORV_CRYPTO_MEMBER)
#undef ZORV_CRYPTO_MEMBER
};

// The loaded library, initialised once; a failure names the library.
usererr::Result<const CryptoLibrary*> LoadCrypto();
// The loaded library; only valid after LoadCrypto succeeded.
const CryptoLibrary& Crypto();

// Owners of libcrypto's objects.
struct X509Deleter {
  void operator()(X509* x) const { Crypto().X509_free(x); }
};
struct BIODeleter {
  void operator()(BIO* b) const { Crypto().BIO_free(b); }
};
using X509Owner = std::unique_ptr<X509, X509Deleter>;
using BIOOwner = std::unique_ptr<BIO, BIODeleter>;

}  // namespace zorv::protocol
