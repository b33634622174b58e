#include <windows.h>
// after windows.h
#include <bcrypt.h>

#include "platform/random.h"

namespace zorv::platform {

bool FillRandom(void* buffer, std::size_t size) {
  auto* b = static_cast<unsigned char*>(buffer);
  while (size > 0) {
    const ULONG part = size > 0x40000000 ? 0x40000000UL : static_cast<ULONG>(size);
    if (!BCRYPT_SUCCESS(::BCryptGenRandom(nullptr, b, part, BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
      return false;
    }
    b += part;
    size -= part;
  }
  return true;
}

}  // namespace zorv::platform
