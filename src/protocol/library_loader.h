#pragma once

#include <string>

#include "platform/library.h"
#include "support/usererr/usererr.h"

namespace zorv::protocol {

// Opens a shared library by its file name and looks up symbols in it. The
// library stays loaded for the rest of the process.
class LibraryLoader {
 public:
  // The failure names the library and says what the loader said.
  static usererr::Result<LibraryLoader> Open(const char* fileName);

  // The address of the symbol; a missing one is remembered as the failure.
  void* Symbol(const char* name);
  // The failure of the first missing symbol, if any.
  const usererr::MaybeError& Failure() const { return failure_; }

 private:
  explicit LibraryLoader(platform::Library library, std::string fileName)
      : library_(library), fileName_(std::move(fileName)) {}
  platform::Library library_;
  std::string fileName_;
  usererr::MaybeError failure_;
};

// Opens the library and fills a table of its functions with
// lookup(loader, table); a missing library or function is the failure.
template <typename Table, typename Lookup>
usererr::Result<const Table*> LoadTable(const char* fileName, Table& table, Lookup lookup) {
  auto loader = LibraryLoader::Open(fileName);
  if (!loader) return loader.error();
  lookup(*loader, table);
  if (loader->Failure()) return *loader->Failure();
  return &table;
}

// A failure to load a library, in the user's words, with the loader's text
// as its cause.
usererr::Error LibraryFailure(const std::string& fileName, const std::string& loaderText);

}  // namespace zorv::protocol
