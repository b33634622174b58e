#include "protocol/crypto_library.h"

#include "protocol/library_loader.h"

namespace zorv::protocol {
namespace {

constexpr const char* kCryptoFileName = "libcrypto.so.3";

CryptoLibrary library;

usererr::Result<const CryptoLibrary*> load() {
  return LoadTable(kCryptoFileName, library, [](LibraryLoader& loader, CryptoLibrary& t) {
#define ZORV_CRYPTO_LOOKUP(name) t.name = reinterpret_cast<decltype(t.name)>(loader.Symbol(#name));
    ZORV_CRYPTO_FUNCTIONS(ZORV_CRYPTO_LOOKUP)
#undef ZORV_CRYPTO_LOOKUP
  });
}

}  // namespace

usererr::Result<const CryptoLibrary*> LoadCrypto() {
  static const usererr::Result<const CryptoLibrary*> loaded = load();
  return loaded;
}

const CryptoLibrary& Crypto() { return library; }

}  // namespace zorv::protocol
