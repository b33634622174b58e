#include "storage/file/path.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/environment.h"
#include "platform/files.h"

namespace zorv::file {

std::string Clean(std::string_view rawPath) {
  if (rawPath.empty()) return ".";
  const std::string internal = platform::InternalPath(rawPath);
  const std::string_view path = internal;
  // The root ("/", and on Windows a drive, a server's share or a long-form
  // prefix) stays as it is.
  const size_t rootLength = platform::PathRootLength(path);
  const bool rooted = rootLength > 0;
  std::vector<std::string_view> parts;
  size_t i = rootLength;
  while (i < path.size()) {
    size_t j = path.find(kPathSeparator, i);
    if (j == std::string_view::npos) j = path.size();
    const std::string_view part = path.substr(i, j - i);
    i = j + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty() && parts.back() != "..") {
        parts.pop_back();
      } else if (!rooted) {
        parts.push_back(part);
      }
      continue;
    }
    parts.push_back(part);
  }
  std::string out(path.substr(0, rootLength));
  for (size_t k = 0; k < parts.size(); ++k) {
    if (k > 0 || (rooted && out.back() != kPathSeparator)) out.push_back(kPathSeparator);
    out.append(parts[k]);
  }
  return out.empty() ? "." : out;
}

std::string Dir(std::string_view rawPath) {
  const std::string internal = platform::InternalPath(rawPath);
  const std::string_view path = internal;
  const size_t last = path.rfind(kPathSeparator);
  if (last == std::string_view::npos) return ".";
  // Nothing above the root.
  const size_t rootLength = platform::PathRootLength(path);
  return Clean(path.substr(0, std::max(last + 1, rootLength)));
}

std::string Base(std::string_view rawPath) {
  if (rawPath.empty()) return ".";
  const std::string internal = platform::InternalPath(rawPath);
  std::string_view path = internal;
  while (!path.empty() && path.back() == kPathSeparator) path.remove_suffix(1);
  if (path.empty()) return "/";
  const size_t last = path.rfind(kPathSeparator);
  return std::string(last == std::string_view::npos ? path : path.substr(last + 1));
}

std::string Join(std::string_view a, std::string_view b) {
  if (a.empty() && b.empty()) return "";
  if (a.empty()) return Clean(b);
  if (b.empty()) return Clean(a);
  std::string joined(a);
  joined.push_back(kPathSeparator);
  joined.append(b);
  return Clean(joined);
}

namespace {

// The working directory by the path through which the user reached it: the
// shell's $PWD when, cleaned, it is absolute and names the working directory
// itself; otherwise the operating system's form, in which symbolic links are
// resolved.
std::optional<std::string> workingDirectory() {
  if (const auto pwd = platform::GetEnvironment("PWD"); pwd && platform::IsAbsolutePath(*pwd)) {
    const std::string logical = Clean(*pwd);
    platform::FileInfo here;
    platform::FileInfo there;
    if (!platform::GetFileInfo(".", here) && !platform::GetFileInfo(logical, there) &&
        here.volume == there.volume && here.id == there.id) {
      return logical;
    }
  }
  std::string cwd = platform::WorkingDirectory();
  if (cwd.empty()) return std::nullopt;
  return cwd;
}

}  // namespace

std::optional<std::string> Abs(std::string_view path) {
  if (platform::IsAbsolutePath(path)) return Clean(path);
  const std::optional<std::string> cwd = workingDirectory();
  if (!cwd) return std::nullopt;
  return Join(*cwd, path);
}

}  // namespace zorv::file
