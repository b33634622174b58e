#pragma once

#include <cstddef>

namespace zorv::platform::windows {

struct LinkedSymbol {
  const char* name;
  void* address;
};

// The functions of a library linked into the program, by the file name a
// loader asks for; null when it is not linked.
const LinkedSymbol* LinkedLibrarySymbols(const char* fileName, std::size_t& count);

}  // namespace zorv::platform::windows
