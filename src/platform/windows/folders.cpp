#include <windows.h>
// shlobj.h needs windows.h before it.
#include <knownfolders.h>
#include <shlobj.h>

#include <algorithm>

#include "platform/folders.h"
#include "platform/windows/wide.h"

namespace zorv::platform {
namespace {

std::optional<std::string> knownFolder(REFKNOWNFOLDERID id) {
  PWSTR path = nullptr;
  std::optional<std::string> out;
  if (SUCCEEDED(::SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path)) && path != nullptr) {
    std::string text = windows::Narrow(path, ::wcslen(path));
    std::replace(text.begin(), text.end(), '\\', '/');
    if (!text.empty()) out = std::move(text);
  }
  ::CoTaskMemFree(path);
  return out;
}

}  // namespace

std::optional<std::string> SystemConfigFolder() { return knownFolder(FOLDERID_RoamingAppData); }

std::optional<std::string> SystemCacheFolder() { return knownFolder(FOLDERID_LocalAppData); }

std::string RecordedHomeFolder() { return knownFolder(FOLDERID_Profile).value_or(""); }

}  // namespace zorv::platform
