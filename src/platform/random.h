#pragma once

#include <cstddef>

namespace zorv::platform {

// Fills the buffer with bytes from the operating system's cryptographic
// random source. False when the source failed (the buffer is then not to be
// used).
bool FillRandom(void* buffer, std::size_t size);

}  // namespace zorv::platform
