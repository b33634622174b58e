#pragma once

// Test support: a fresh temporary folder that stands in for the user's home,
// with HOME, the XDG folders and Windows' application data folders (APPDATA,
// LOCALAPPDATA) pointing into it. Header only; used by the unit tests of the
// storage packages.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/environment.h"
#include "platform/files.h"

namespace zorv::testsupport {

class TempHome {
 public:
  TempHome() {
    platform::MakeTemporaryFolder("zorv-storage-", root_);
    for (const auto& [name, folder] : kFolders) {
      saved_[name] = platform::GetEnvironment(name);
      platform::SetEnvironment(name, path(folder));
    }
    std::filesystem::create_directories(path("home"));
  }
  ~TempHome() {
    for (const auto& [name, value] : saved_) {
      if (value)
        platform::SetEnvironment(name, *value);
      else
        platform::UnsetEnvironment(name);
    }
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;

  const std::string& root() const { return root_; }
  std::string path(const std::string& relative) const { return root_ + "/" + relative; }

 private:
  // Each variable and the folder under root() it names.
  static constexpr std::pair<const char*, const char*> kFolders[] = {
      {"HOME", "home"},      {"XDG_CONFIG_HOME", "config"}, {"XDG_CACHE_HOME", "cache"},
      {"APPDATA", "config"}, {"LOCALAPPDATA", "cache"},
  };
  std::string root_;
  std::map<std::string, std::optional<std::string>> saved_;
};

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline void WriteFile(const std::string& path, const std::string& content) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

// Whether anything (a symbolic link too) is at path.
inline bool Exists(const std::string& path) {
  platform::FileInfo info;
  return !platform::GetFileInfo(path, info, /*followLinks=*/false);
}

// Whether files have POSIX modes that tests can check (Windows has a
// read-only flag only).
#ifdef _WIN32
inline constexpr bool kFileModes = false;
#else
inline constexpr bool kFileModes = true;
#endif

// The permission bits (see platform::FileInfo::permissions).
inline unsigned Mode(const std::string& path) {
  platform::FileInfo info;
  platform::GetFileInfo(path, info);
  return info.permissions;
}

// The names in a folder, sorted.
inline std::vector<std::string> Entries(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
    names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace zorv::testsupport
