// The Windows build links libcurl and libcrypto into zorv.exe rather than
// loading them: Library::Open finds them here by the file names the loaders
// ask for, and Symbol gives the linked functions by their names. The lists
// name every function the loaders look up (protocol/curl_library.h,
// protocol/crypto_library.h); a function missing here fails as a missing
// symbol would, naming it. (libjq is linked as well, and its callers call
// it directly: the forwarding functions of format/jsonutil/jqlib are not
// built there.)

#ifndef CURL_DISABLE_TYPECHECK
#define CURL_DISABLE_TYPECHECK
#endif
#include "platform/windows/linked_libraries.h"

#include <curl/curl.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <cstring>

namespace zorv::platform::windows {
namespace {

#define ZORV_LINKED(name) \
  { #name, reinterpret_cast < void*>(&::name) }

const LinkedSymbol kCurl[] = {
    ZORV_LINKED(curl_global_init),  ZORV_LINKED(curl_easy_init),
    ZORV_LINKED(curl_easy_cleanup), ZORV_LINKED(curl_easy_reset),
    ZORV_LINKED(curl_easy_setopt),  ZORV_LINKED(curl_easy_perform),
    ZORV_LINKED(curl_easy_getinfo), ZORV_LINKED(curl_easy_strerror),
    ZORV_LINKED(curl_slist_append), ZORV_LINKED(curl_slist_free_all),
    ZORV_LINKED(curl_url),          ZORV_LINKED(curl_url_set),
    ZORV_LINKED(curl_url_cleanup),  ZORV_LINKED(curl_url_strerror),
};

const LinkedSymbol kCrypto[] = {
    ZORV_LINKED(d2i_X509),
    ZORV_LINKED(X509_free),
    ZORV_LINKED(X509_get_subject_name),
    ZORV_LINKED(X509_NAME_print_ex),
    ZORV_LINKED(X509_digest),
    ZORV_LINKED(EVP_sha256),
    ZORV_LINKED(BIO_new),
    ZORV_LINKED(BIO_s_mem),
    ZORV_LINKED(BIO_ctrl),
    ZORV_LINKED(BIO_free),
};

#undef ZORV_LINKED

struct LinkedLibrary {
  const char* fileName;
  const LinkedSymbol* symbols;
  std::size_t count;
};

const LinkedLibrary kLinked[] = {
    {"libcurl.so.4", kCurl, sizeof kCurl / sizeof kCurl[0]},
    {"libcrypto.so.3", kCrypto, sizeof kCrypto / sizeof kCrypto[0]},
};

}  // namespace

const LinkedSymbol* LinkedLibrarySymbols(const char* fileName, std::size_t& count) {
  for (const auto& library : kLinked) {
    if (std::strcmp(library.fileName, fileName) == 0) {
      count = library.count;
      return library.symbols;
    }
  }
  count = 0;
  return nullptr;
}

}  // namespace zorv::platform::windows
