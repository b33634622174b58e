#include "protocol/crypto_library.h"

#include "protocol/library_loader.h"

namespace zorv::protocol {
namespace {

constexpr const char* kCryptoFileName = "libcrypto.so.3";

CryptoLibrary library;

usererr::Result<const CryptoLibrary*> load() {
  auto loader = LibraryLoader::Open(kCryptoFileName);
  if (!loader) return loader.error();
#define ZORV_CRYPTO_LOOKUP(name) \
  library.name = reinterpret_cast<decltype(library.name)>(loader->Symbol(#name));
  ZORV_CRYPTO_FUNCTIONS(ZORV_CRYPTO_LOOKUP)
#undef ZORV_CRYPTO_LOOKUP
  if (loader->Failure()) return *loader->Failure();
  return &library;
}

}  // namespace

usererr::Result<const CryptoLibrary*> LoadCrypto() {
  static const usererr::Result<const CryptoLibrary*> loaded = load();
  return loaded;
}

const CryptoLibrary& Crypto() { return library; }

}  // namespace zorv::protocol
