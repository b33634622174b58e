#pragma once

// libcurl is loaded at run time, on the first request, so that commands that
// never talk to the server do not pay for loading it and its TLS stack. Its
// header gives the types and constants; every call goes through Curl().
#ifndef CURL_DISABLE_TYPECHECK
#define CURL_DISABLE_TYPECHECK
#endif
#include <curl/curl.h>

#include <memory>

#include "support/usererr/usererr.h"

namespace zorv::protocol {

// The libcurl functions in use, X(name) for curl_<name>.
#define ZORV_CURL_FUNCTIONS(X) \
  X(global_init)               \
  X(easy_init)                 \
  X(easy_cleanup)              \
  X(easy_reset)                \
  X(easy_setopt)               \
  X(easy_perform)              \
  X(easy_getinfo)              \
  X(easy_strerror)             \
  X(slist_append)              \
  X(slist_free_all)            \
  X(url)                       \
  X(url_set)                   \
  X(url_cleanup)               \
  X(url_strerror)

struct CurlLibrary {
// The name cannot be parenthesized: it is pasted onto curl_.
#define ZORV_CURL_MEMBER(name) \
  decltype(&::curl_##name) name = nullptr;  // NOLINT(bugprone-macro-parentheses)
  ZORV_CURL_FUNCTIONS(ZORV_CURL_MEMBER)
#undef ZORV_CURL_MEMBER
};

// The loaded library, initialised once; a failure to load it names the
// library and is reported to the user in those words (see transport.h).
usererr::Result<const CurlLibrary*> LoadCurl();
// The loaded library; only valid after LoadCurl succeeded.
const CurlLibrary& Curl();

// Owners of libcurl's handles.
struct CurlEasyDeleter {
  void operator()(CURL* h) const { Curl().easy_cleanup(h); }
};
struct CurlListDeleter {
  void operator()(curl_slist* l) const { Curl().slist_free_all(l); }
};
struct CurlURLDeleter {
  void operator()(CURLU* u) const { Curl().url_cleanup(u); }
};
using CurlEasy = std::unique_ptr<CURL, CurlEasyDeleter>;
using CurlList = std::unique_ptr<curl_slist, CurlListDeleter>;
using CurlURL = std::unique_ptr<CURLU, CurlURLDeleter>;

}  // namespace zorv::protocol
