#include "protocol/curl_library.h"

#include "protocol/library_loader.h"

namespace zorv::protocol {
namespace {

constexpr const char* kCurlFileName = "libcurl.so.4";

// Never destroyed: handles owned by other static objects are cleaned up
// through it at exit.
CurlLibrary library;

usererr::Result<const CurlLibrary*> load() {
  auto loaded = LoadTable(kCurlFileName, library, [](LibraryLoader& loader, CurlLibrary& t) {
#define ZORV_CURL_LOOKUP(name) \
  t.name = reinterpret_cast<decltype(t.name)>(loader.Symbol("curl_" #name));
    ZORV_CURL_FUNCTIONS(ZORV_CURL_LOOKUP)
#undef ZORV_CURL_LOOKUP
  });
  if (loaded && library.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    return LibraryFailure(kCurlFileName, library.easy_strerror(CURLE_FAILED_INIT));
  }
  return loaded;
}

}  // namespace

usererr::Result<const CurlLibrary*> LoadCurl() {
  static const usererr::Result<const CurlLibrary*> loaded = load();
  return loaded;
}

const CurlLibrary& Curl() { return library; }

}  // namespace zorv::protocol
