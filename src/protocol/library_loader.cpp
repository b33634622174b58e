#include "protocol/library_loader.h"

#include <dlfcn.h>

#include "protocol/transport.h"
#include "support/localize/localize.h"

namespace zorv::protocol {

usererr::Error LibraryFailure(const std::string& fileName, const std::string& loaderText) {
  return UserFacingFailure(localize::Sprintf(localize::ProtocolErrorLibraryNotLoaded, fileName),
                           loaderText, false);
}

usererr::Result<LibraryLoader> LibraryLoader::Open(const char* fileName) {
  void* handle = ::dlopen(fileName, RTLD_LAZY | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* text = ::dlerror();
    return LibraryFailure(fileName, text != nullptr ? text : "");
  }
  return LibraryLoader(handle, fileName);
}

void* LibraryLoader::Symbol(const char* name) {
  void* address = ::dlsym(handle_, name);
  if (address == nullptr && !failure_) {
    const char* text = ::dlerror();
    failure_ = LibraryFailure(fileName_, text != nullptr ? text : name);
  }
  return address;
}

}  // namespace zorv::protocol
