#include <windows.h>
// shlobj.h needs windows.h before it.
#include <knownfolders.h>
#include <shlobj.h>

#include <algorithm>

#include "platform/environment.h"
#include "platform/files.h"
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

// The folder that the environment variable names, as Windows sets it for
// every process (APPDATA, LOCALAPPDATA), when it is an absolute path; else
// the known folder. A process started with another value (a test, a
// portable set-up) gets its folders there.
std::optional<std::string> variableOrKnownFolder(const char* variable, REFKNOWNFOLDERID id) {
  if (std::optional<std::string> value = GetEnvironment(variable);
      value && IsAbsolutePath(*value)) {
    std::string text = InternalPath(*value);
    while (text.size() > 3 && text.back() == '/') text.pop_back();
    return text;
  }
  return knownFolder(id);
}

}  // namespace

std::optional<std::string> SystemConfigFolder() {
  return variableOrKnownFolder("APPDATA", FOLDERID_RoamingAppData);
}

std::optional<std::string> SystemCacheFolder() {
  return variableOrKnownFolder("LOCALAPPDATA", FOLDERID_LocalAppData);
}

std::string RecordedHomeFolder() { return knownFolder(FOLDERID_Profile).value_or(""); }

}  // namespace zorv::platform
