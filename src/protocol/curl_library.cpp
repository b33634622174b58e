#include "protocol/curl_library.h"

#include "protocol/library_loader.h"

namespace zorv::protocol {
namespace {

constexpr const char* kCurlFileName = "libcurl.so.4";

// Never destroyed: handles owned by other static objects are cleaned up
// through it at exit.
CurlLibrary library;

usererr::Result<const CurlLibrary*> load() {
  auto loader = LibraryLoader::Open(kCurlFileName);
  if (!loader) return loader.error();
#define ZORV_CURL_LOOKUP(name) \
  library.name = reinterpret_cast<decltype(library.name)>(loader->Symbol("curl_" #name));
  ZORV_CURL_FUNCTIONS(ZORV_CURL_LOOKUP)
#undef ZORV_CURL_LOOKUP
  if (loader->Failure()) return *loader->Failure();
  if (library.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    return LibraryFailure(kCurlFileName, library.easy_strerror(CURLE_FAILED_INIT));
  }
  return &library;
}

}  // namespace

usererr::Result<const CurlLibrary*> LoadCurl() {
  static const usererr::Result<const CurlLibrary*> loaded = load();
  return loaded;
}

const CurlLibrary& Curl() { return library; }

}  // namespace zorv::protocol
