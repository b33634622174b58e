#include "platform/environment.h"

#include <cstdlib>

#include "platform/windows/wide.h"

namespace zorv::platform {

std::optional<std::string> GetEnvironment(const std::string& name) {
  const wchar_t* value = ::_wgetenv(windows::Widen(name).c_str());
  if (value == nullptr) return std::nullopt;
  return windows::Narrow(value, ::wcslen(value));
}

void SetEnvironment(const std::string& name, const std::string& value) {
  ::_wputenv_s(windows::Widen(name).c_str(), windows::Widen(value).c_str());
}

// An empty value removes the variable on Windows.
void UnsetEnvironment(const std::string& name) { ::_wputenv_s(windows::Widen(name).c_str(), L""); }

}  // namespace zorv::platform
