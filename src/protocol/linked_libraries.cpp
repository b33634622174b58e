#include "protocol/crypto_library.h"
#include "protocol/curl_library.h"
#include "protocol/library_loader.h"

// Where libcurl and libcrypto are linked into the program (the Windows
// build), their tables hold the linked functions instead of those of the
// libraries loaded at run time (curl_library.cpp, crypto_library.cpp, which
// are left out there).
namespace zorv::protocol {
namespace {

// Never destroyed: handles owned by other static objects are cleaned up
// through them at exit.
CurlLibrary curlLibrary;
CryptoLibrary cryptoLibrary;

usererr::Result<const CurlLibrary*> linkCurl() {
#define ZORV_CURL_LINK(name) curlLibrary.name = &::curl_##name;
  ZORV_CURL_FUNCTIONS(ZORV_CURL_LINK)
#undef ZORV_CURL_LINK
  if (curlLibrary.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    return LibraryFailure("libcurl", curlLibrary.easy_strerror(CURLE_FAILED_INIT));
  }
  return &curlLibrary;
}

const CryptoLibrary* linkCrypto() {
#define ZORV_CRYPTO_LINK(name) cryptoLibrary.name = &::name;
  ZORV_CRYPTO_FUNCTIONS(ZORV_CRYPTO_LINK)
#undef ZORV_CRYPTO_LINK
  return &cryptoLibrary;
}

}  // namespace

usererr::Result<const CurlLibrary*> LoadCurl() {
  static const usererr::Result<const CurlLibrary*> linked = linkCurl();
  return linked;
}

const CurlLibrary& Curl() { return curlLibrary; }

usererr::Result<const CryptoLibrary*> LoadCrypto() {
  static const CryptoLibrary* const linked = linkCrypto();
  return linked;
}

const CryptoLibrary& Crypto() { return cryptoLibrary; }

}  // namespace zorv::protocol
