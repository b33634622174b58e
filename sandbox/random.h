#pragma once

#include <cstddef>
#include <string>

namespace zorv::sandbox {

// Lower-case hex text of `bytes` bytes from the cryptographic random source.
std::string RandomHex(size_t bytes);

// A random version-4 UUID in its 36-character text form.
std::string NewUuid();

}  // namespace zorv::sandbox
