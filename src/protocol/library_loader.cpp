#include "protocol/library_loader.h"

#include "protocol/transport.h"
#include "support/localize/localize.h"

namespace zorv::protocol {

usererr::Error LibraryFailure(const std::string& fileName, const std::string& loaderText) {
  return UserFacingFailure(localize::Sprintf(localize::ProtocolErrorLibraryNotLoaded, fileName),
                           loaderText, false);
}

usererr::Result<LibraryLoader> LibraryLoader::Open(const char* fileName) {
  platform::Library library;
  std::string error;
  if (!platform::Library::Open(fileName, library, error)) return LibraryFailure(fileName, error);
  return LibraryLoader(library, fileName);
}

void* LibraryLoader::Symbol(const char* name) {
  std::string error;
  void* address = library_.Symbol(name, error);
  if (address == nullptr && !failure_) failure_ = LibraryFailure(fileName_, error);
  return address;
}

}  // namespace zorv::protocol
