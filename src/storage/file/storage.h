#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "storage/file/io.h"
#include "support/usererr/usererr.h"

// Where the program keeps its files for the configuration in use, and the
// reading and writing of those files.
namespace zorv::file {

inline constexpr std::string_view kDefaultConfigFileName = "config.json";
inline constexpr std::string_view kCommandsFileName = "commands.json";
inline constexpr std::string_view kCommandsIndexFileName = "commands.index";
inline constexpr std::string_view kSessionFileName = "session";
inline constexpr std::string_view kAutocompleteFolderName = "autocomplete";

// A configuration file larger than this is refused rather than read.
inline constexpr size_t kMaxConfigurationFileBytes = size_t{16} * 1024 * 1024;

// The file locations of one configuration. Files are written whole with
// mode 0600 and replaced atomically. The files of the cache folder replace a
// symbolic link found at their place instead of writing through it (only the
// configuration file, which users may keep elsewhere, follows its link), and
// the cache folder is created with mode 0700 since it may hold the session.
struct storage {
  std::string configDirectory;         // folder of the configuration file
  std::string hashOfConfigFolderPath;  // 32 hex digits; names the cache folder
  std::string cacheDirectory;          // the cache folder of this configuration
  std::string configFileName;          // "config.json" unless a file was named
  std::string commandsFileName;        // "commands.json"

  std::string GetConfigurationFilePath() const;
  // Whether the configuration file exists and is not a folder; a file error
  // ("access") when it cannot be examined for another reason than absence.
  usererr::Result<bool> LoginConfigurationExists() const;
  // The file's content; anything but a regular file of at most
  // kMaxConfigurationFileBytes is a file error ("read") without waiting for it.
  usererr::Result<std::string> ReadLoginConfiguration() const;
  usererr::MaybeError WriteLoginConfiguration(std::string_view bytes) const;
  // The same write in two steps: the new content is written and flushed
  // beside the file, and replaces it only on the commit.
  usererr::MaybeError PrepareLoginConfiguration(std::string_view bytes, PendingFile& out) const;
  usererr::MaybeError CommitLoginConfiguration(PendingFile& pending) const;
  // Removes the temporary files of configuration writes whose run was
  // killed. Called by a save while it holds the configuration's lock.
  void RemoveStaleConfigurationWrites() const;

  std::string GetCommandsCacheFilePath() const;
  usererr::Result<std::string> ReadMetadataCache() const;
  // Creates the cache folder and writes the commands cache. Failures are only
  // traced: a cache that cannot be written costs a later download.
  void WriteMetadataCache(std::string_view bytes) const;
  // The same for a content made in parts: `produce` hands the parts to its
  // sink in order and tells whether the content is complete. The file is
  // replaced only then; true when it was (failures are only traced).
  bool WriteMetadataCacheInParts(
      const std::function<bool(const std::function<void(std::string_view)>& sink)>& produce) const;
  // The index beside the commands cache ("commands.index"), written like it
  // but not flushed: a lost index only costs a later rebuild.
  std::string GetCommandsIndexFilePath() const;
  void WriteMetadataCacheIndex(std::string_view bytes) const;

  std::string GetSessionCacheFilePath() const;
  // False only when the session file is known not to exist (also when a part
  // of its path is no folder); a file that cannot be examined counts as present.
  bool HasCachedSession() const;
  usererr::Result<std::string> ReadCachedSession() const;
  // Creates the cache folder and writes the session file. The trace names the
  // path, never the content. A cache folder that belongs to another user (a
  // link to a shared folder, one made by someone else) is refused with a
  // file error ("write", "Missing permissions").
  usererr::MaybeError WriteCachedSession(std::string_view session) const;
  usererr::MaybeError RemoveCachedSession() const;
  // Removes temporary session files left behind by a run that was killed
  // while it wrote the session.
  void RemoveStaleSessionWrites() const;

  // Removes the "autocomplete" folder of older installations with its content.
  usererr::MaybeError RemoveAutocompleteFolder() const;

  const std::string& GetHashOfConfigFolderPath() const { return hashOfConfigFolderPath; }
};

// The locations of this run, which start-up fixes once; empty until
// SetFileStorageLocations succeeded. Start-up loads the configuration from
// them, and everything after reads them from the loaded configuration
// (configuration::Reader::Files).
const storage& CliFilesStorage();

// The locations for the configuration location given by the user (a file or
// a folder; empty for the default): creates the configuration folder, names
// the cache folder (not created here) and traces the file path.
usererr::Result<storage> FileStorageLocations(std::string_view location);

// Fixes the locations of this run (CliFilesStorage) to those of
// FileStorageLocations.
usererr::MaybeError SetFileStorageLocations(std::string_view location);

// The configuration folder for a location: the default folder for an empty
// location, the location itself when it is a folder, else its folder part.
// A location that ends with a separator but names a file is a failure
// (exit code 2).
usererr::Result<std::string> GetDirectoryForCliConfigFiles(std::string_view location);

// The folder below which every configuration's cache folder lies.
usererr::Result<std::string> GetRootDirectoryOfCliCacheFiles();

// Whether the cache root can be created and a file written into it.
bool IsCacheDirHealthy();

struct FileKind {
  bool isFile = false;
  bool isDirectory = false;
};
// What is at path (following links); both false when nothing is there or it
// cannot be examined.
FileKind IsFileOrDirectory(const std::string& path);

// base/Ostrel/zorv.
std::string JoinWithPlatformdependentCliFilesSubDir(std::string_view base);

// The SHA-256 digest of text, first 16 bytes as 32 lower-case hex digits.
std::string HashOfPath(std::string_view text);

}  // namespace zorv::file
