#pragma once

#include <string>

// libjq (with oniguruma, which it needs) is loaded at run time, on the first
// call of one of its functions: runs that never decode a response body
// (local commands, help, completion) do not pay for loading it. When it
// cannot be loaded, the run ends at that first call with exit code 1 and a
// message naming the library.
namespace zorv::format::jsonutil {

inline constexpr const char* kJqLibrary = "libjq.so.1";

// Loads `soname` on its own and resolves every function zorv uses from it:
// the loader's reason when that fails, else empty.
std::string JqLibraryError(const char* soname);

// Whether the library has been loaded in this process.
bool JqLibraryLoaded();

}  // namespace zorv::format::jsonutil
