#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// SHA-256 (FIPS 180-4) of a text held in memory. Small and self-contained, so
// naming the cache folder of a configuration needs no cryptographic library
// to be started.
namespace zorv::file {

using Sha256Digest = std::array<std::uint8_t, 32>;

Sha256Digest Sha256(std::string_view data);

}  // namespace zorv::file
