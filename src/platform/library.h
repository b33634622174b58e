#pragma once

#include <cstddef>
#include <string>

// Shared libraries loaded at run time (dlopen, LoadLibrary).
namespace zorv::platform {

class Library {
 public:
  // Loads the library by its file name; it stays loaded for the rest of the
  // process. On failure `error` holds the loader's text.
  // With `resolveNow`, every symbol the library needs is bound at once, so a
  // missing one fails here rather than at its first call.
  static bool Open(const char* fileName, Library& out, std::string& error, bool resolveNow = false);

  // The address of the symbol, or null with the loader's text in `error`.
  void* Symbol(const char* name, std::string& error) const;

 private:
  void* handle_ = nullptr;
  // A library linked into the program (the Windows build): its functions.
  // Unused on systems that load every library from a file.
  [[maybe_unused]] const void* linked_ = nullptr;
  [[maybe_unused]] std::size_t linkedCount_ = 0;
};

}  // namespace zorv::platform
