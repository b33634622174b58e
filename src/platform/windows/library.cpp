#include "platform/library.h"

#include "platform/windows/wide.h"

namespace zorv::platform {

bool Library::Open(const char* fileName, Library& out, std::string& error, bool /*resolveNow*/) {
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
  FARPROC address = ::GetProcAddress(static_cast<HMODULE>(handle_), name);
  if (address == nullptr) {
    error = std::string(name) + ": " + windows::ErrorText(::GetLastError());
    return nullptr;
  }
  return reinterpret_cast<void*>(address);
}

}  // namespace zorv::platform
