#include "platform/library.h"

#include <dlfcn.h>

namespace zorv::platform {

bool Library::Open(const char* fileName, Library& out, std::string& error, bool resolveNow) {
  void* handle = ::dlopen(fileName, (resolveNow ? RTLD_NOW : RTLD_LAZY) | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* text = ::dlerror();
    error = text != nullptr ? text : "";
    return false;
  }
  out.handle_ = handle;
  return true;
}

void* Library::Symbol(const char* name, std::string& error) const {
  void* address = ::dlsym(handle_, name);
  if (address == nullptr) {
    const char* text = ::dlerror();
    error = text != nullptr ? text : name;
  }
  return address;
}

}  // namespace zorv::platform
