#include "platform/files.h"
#include "storage/file/io.h"
#include "storage/file/path.h"
#include "storage/file/sha256.h"
#include "storage/file/storage.h"
#include "storage/file/user_dirs.h"
#include "support/localize/localize.h"
#include "support/logger/logger.h"

namespace zorv::file {
namespace {

constexpr std::string_view kVendorFolder = "Ostrel";
constexpr std::string_view kProductFolder = "zorv";
constexpr std::string_view kHealthMarker = "cachedirhealthcheck";

storage& cliFilesStorage() {
  static storage instance;
  return instance;
}

usererr::Result<std::string> defaultConfigDirectory() {
  const std::optional<std::string> base = UserConfigDirectory();
  if (!base) return usererr::NewError(localize::FileErrorConfigDirectoryNotRetrievable);
  return JoinWithPlatformdependentCliFilesSubDir(*base);
}

bool endsWithSeparator(std::string_view location) {
  return !location.empty() && location.back() == kPathSeparator;
}

FileKind examine(std::string_view path) { return IsFileOrDirectory(std::string(path)); }

}  // namespace

const storage& CliFilesStorage() { return cliFilesStorage(); }

std::string JoinWithPlatformdependentCliFilesSubDir(std::string_view base) {
  return Join(Join(base, kVendorFolder), kProductFolder);
}

std::string HashOfPath(std::string_view text) {
  // The text in the system's own form, as the user sees the path.
  const Sha256Digest digest = Sha256(platform::SystemPathForm(text));
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (size_t i = 0; i < 16; ++i) {
    hex.push_back(kHex[digest[i] >> 4]);
    hex.push_back(kHex[digest[i] & 0xf]);
  }
  return hex;
}

usererr::Result<std::string> GetDirectoryForCliConfigFiles(std::string_view location) {
  if (location.empty()) return defaultConfigDirectory();
  if (endsWithSeparator(location)) {
    std::string_view bare = location;
    while (bare.size() > 1 && bare.back() == kPathSeparator) bare.remove_suffix(1);
    if (const FileKind kind = examine(bare); kind.isFile) {
      return usererr::NewFailure(localize::FileErrorFileInsteadOfDirectory, location);
    }
  }
  if (examine(location).isDirectory) return Clean(location);
  return Dir(location);
}

usererr::Result<std::string> GetRootDirectoryOfCliCacheFiles() {
  const std::optional<std::string> base = UserCacheDirectory();
  if (!base) return usererr::NewError(localize::FileErrorCacheDirectoryNotRetrievable);
  return JoinWithPlatformdependentCliFilesSubDir(*base);
}

usererr::Result<storage> FileStorageLocations(std::string_view location) {
  usererr::Result<std::string> directory = GetDirectoryForCliConfigFiles(location);
  if (!directory) return directory.error();
  if (MakeDirectories(*directory)) {
    return usererr::NewError(localize::FileErrorCreatingDirectoryForConfig);
  }
  // The default folder must be known even when another location was given.
  if (usererr::Result<std::string> fallback = defaultConfigDirectory(); !fallback) {
    return fallback.error();
  }

  std::string fileName(kDefaultConfigFileName);
  if (!location.empty() && !endsWithSeparator(location) && !examine(location).isDirectory) {
    fileName = Base(location);
  }

  const std::optional<std::string> absolute = Abs(Join(*directory, fileName));
  if (!absolute) return usererr::NewError(localize::FileErrorGettingAbsPath);
  const std::string hash = HashOfPath(*absolute);

  usererr::Result<std::string> cacheRoot = GetRootDirectoryOfCliCacheFiles();
  if (!cacheRoot) return cacheRoot.error();

  storage s;
  s.configDirectory = *directory;
  s.hashOfConfigFolderPath = hash;
  s.cacheDirectory = Join(*cacheRoot, hash);
  s.configFileName = fileName;
  s.commandsFileName = std::string(kCommandsFileName);
  logger::Logf(localize::LogSetConfigFilePath, s.GetConfigurationFilePath());
  return s;
}

usererr::MaybeError SetFileStorageLocations(std::string_view location) {
  usererr::Result<storage> locations = FileStorageLocations(location);
  if (!locations) return locations.error();
  cliFilesStorage() = std::move(*locations);
  return std::nullopt;
}

bool IsCacheDirHealthy() {
  usererr::Result<std::string> root = GetRootDirectoryOfCliCacheFiles();
  if (!root) return false;
  if (MakeDirectories(*root)) return false;
  // Rewritten on every run, so a lost or torn marker costs nothing: written
  // in place, not flushed; a link planted at its place is replaced.
  return !RewriteFileInPlace(Join(*root, kHealthMarker), kHealthMarker);
}

FileKind IsFileOrDirectory(const std::string& path) {
  bool isDirectory = false;
  if (Examine(path, isDirectory)) return {};
  return {!isDirectory, isDirectory};
}

}  // namespace zorv::file
