#include "platform/library.h"

#include <cstring>

#include "platform/windows/linked_libraries.h"
#include "platform/windows/wide.h"

namespace zorv::platform {

bool Library::Open(const char* fileName, Library& out, std::string& error, bool /*resolveNow*/) {
  std::size_t count = 0;
  if (const windows::LinkedSymbol* symbols = windows::LinkedLibrarySymbols(fileName, count)) {
    out.linked_ = symbols;
    out.linkedCount_ = count;
    return true;
  }
  // Searched in the program's folder and the system folder only, never in
  // the current folder.
  HMODULE module =
      ::LoadLibraryExW(windows::Widen(fileName).c_str(), nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
  if (module == nullptr) {
    error = windows::ErrorText(::GetLastError());
    return false;
  }
  out.handle_ = reinterpret_cast<void*>(module);
  return true;
}

void* Library::Symbol(const char* name, std::string& error) const {
  if (linked_ != nullptr) {
    const auto* symbols = static_cast<const windows::LinkedSymbol*>(linked_);
    for (std::size_t i = 0; i < linkedCount_; ++i) {
      if (std::strcmp(symbols[i].name, name) == 0) return symbols[i].address;
    }
    error = std::string(name) + ": not linked into the program";
    return nullptr;
  }
  FARPROC address = ::GetProcAddress(static_cast<HMODULE>(handle_), name);
  if (address == nullptr) {
    error = std::string(name) + ": " + windows::ErrorText(::GetLastError());
    return nullptr;
  }
  return reinterpret_cast<void*>(address);
}

}  // namespace zorv::platform
