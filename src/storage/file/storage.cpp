#include "storage/file/storage.h"

#include <filesystem>

#include "platform/files.h"
#include "storage/file/file_error.h"
#include "storage/file/io.h"
#include "storage/file/path.h"
#include "support/localize/localize.h"
#include "support/logger/logger.h"

namespace zorv::file {

std::string storage::GetConfigurationFilePath() const {
  return Join(configDirectory, configFileName);
}

usererr::Result<bool> storage::LoginConfigurationExists() const {
  const std::string path = GetConfigurationFilePath();
  bool isDirectory = false;
  const std::error_code ec = Examine(path, isDirectory);
  if (!ec) return !isDirectory;
  if (ec == std::errc::no_such_file_or_directory) return false;
  return newGeneralAccessError(kDescriptionConfiguration, path, ec);
}

usererr::Result<std::string> storage::ReadLoginConfiguration() const {
  const std::string path = GetConfigurationFilePath();
  std::string content;
  if (const std::error_code ec = ReadRegularFile(path, kMaxConfigurationFileBytes, content)) {
    return newReadFileError(kDescriptionConfiguration, path, ec);
  }
  return content;
}

usererr::MaybeError storage::WriteLoginConfiguration(std::string_view bytes) const {
  PendingFile pending;
  if (usererr::MaybeError e = PrepareLoginConfiguration(bytes, pending)) return e;
  return CommitLoginConfiguration(pending);
}

usererr::MaybeError storage::PrepareLoginConfiguration(std::string_view bytes,
                                                       PendingFile& out) const {
  const std::string path = GetConfigurationFilePath();
  if (const std::error_code ec = PendingFile::Prepare(path, bytes, out)) {
    return newWriteFileError(kDescriptionConfiguration, path, ec);
  }
  return std::nullopt;
}

usererr::MaybeError storage::CommitLoginConfiguration(PendingFile& pending) const {
  if (const std::error_code ec = pending.Commit()) {
    return newWriteFileError(kDescriptionConfiguration, GetConfigurationFilePath(), ec);
  }
  return std::nullopt;
}

void storage::RemoveStaleConfigurationWrites() const {
  if (!configDirectory.empty()) RemoveStaleTemporaryFilesOf(GetConfigurationFilePath());
}

std::string storage::GetCommandsCacheFilePath() const {
  return Join(cacheDirectory, commandsFileName);
}

usererr::Result<std::string> storage::ReadMetadataCache() const {
  const std::string path = GetCommandsCacheFilePath();
  std::string content;
  if (const std::error_code ec = ReadWholeFile(path, content)) {
    return newReadFileError(kDescriptionCommandsCache, path, ec);
  }
  return content;
}

void storage::WriteMetadataCache(std::string_view bytes) const {
  if (const std::error_code ec = MakePrivateDirectories(cacheDirectory)) {
    logger::Logf(localize::LogWarnCacheDirCreationFailed, ec.message());
    return;
  }
  const std::string path = GetCommandsCacheFilePath();
  if (const std::error_code ec = WriteFileAtomically(path, bytes, LinkAtPath::Replace)) {
    logger::Logf(localize::LogWarnCacheFileWriteFailed, ec.message());
    return;
  }
  logger::Logf(localize::LogCommandMetadataStoringTo, path);
}

bool storage::WriteMetadataCacheInParts(
    const std::function<bool(const std::function<void(std::string_view)>& sink)>& produce) const {
  if (const std::error_code ec = MakePrivateDirectories(cacheDirectory)) {
    logger::Logf(localize::LogWarnCacheDirCreationFailed, ec.message());
    return false;
  }
  const std::string path = GetCommandsCacheFilePath();
  // What an earlier write killed before its end left behind.
  RemoveStaleTemporaryFiles(cacheDirectory, commandsFileName);
  StreamedFile file;
  std::error_code ec = file.Open(path, LinkAtPath::Replace);
  if (!ec) {
    // An incomplete content is dropped with the temporary file.
    if (!produce([&file](std::string_view part) { file.Write(part); })) return false;
    ec = file.Commit();
  }
  if (ec) {
    logger::Logf(localize::LogWarnCacheFileWriteFailed, ec.message());
    return false;
  }
  logger::Logf(localize::LogCommandMetadataStoringTo, path);
  return true;
}

std::string storage::GetCommandsIndexFilePath() const {
  return Join(cacheDirectory, kCommandsIndexFileName);
}

void storage::WriteMetadataCacheIndex(std::string_view bytes) const {
  if (const std::error_code ec = MakePrivateDirectories(cacheDirectory)) {
    logger::Logf(localize::LogWarnCacheDirCreationFailed, ec.message());
    return;
  }
  const std::string path = GetCommandsIndexFilePath();
  if (const std::error_code ec =
          WriteFileAtomically(path, bytes, LinkAtPath::Replace, Durability::Unsynced)) {
    logger::Logf(localize::LogWarnCacheFileWriteFailed, ec.message());
  }
}

std::string storage::GetSessionCacheFilePath() const {
  return Join(cacheDirectory, kSessionFileName);
}

bool storage::HasCachedSession() const {
  bool isDirectory = false;
  const std::error_code ec = Examine(GetSessionCacheFilePath(), isDirectory);
  // Where a part of the path is no folder, no session file can exist either;
  // counting it as present would make every save fail to delete it.
  return ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory;
}

usererr::Result<std::string> storage::ReadCachedSession() const {
  const std::string path = GetSessionCacheFilePath();
  std::string content;
  if (const std::error_code ec = ReadWholeFile(path, content)) {
    return newReadFileError(kDescriptionCachedSession, path, ec);
  }
  return content;
}

usererr::MaybeError storage::WriteCachedSession(std::string_view session) const {
  if (MakePrivateDirectories(cacheDirectory)) {
    return usererr::NewError(localize::FileErrorCreatingDirectoryForConfig);
  }
  const std::string path = GetSessionCacheFilePath();
  // The session goes only into a folder of this user: one that another user
  // owns (also through a link) could hand it to them.
  platform::FileInfo folder;
  if (platform::GetFileInfo(cacheDirectory, folder) || !folder.ownedByUser) {
    return newWriteFileError(kDescriptionCachedSession, path,
                             std::make_error_code(std::errc::permission_denied));
  }
  logger::Logf(localize::FileWriteCachedSession, path);
  if (const std::error_code ec = WriteFileAtomically(path, session, LinkAtPath::Replace)) {
    return newWriteFileError(kDescriptionCachedSession, path, ec);
  }
  return std::nullopt;
}

usererr::MaybeError storage::RemoveCachedSession() const {
  const std::string path = GetSessionCacheFilePath();
  logger::Logf(localize::FileRemoveCachedSession, path);
  if (const std::error_code ec = platform::RemoveFile(path)) {
    return newDeleteFileError(kDescriptionCachedSession, path, ec);
  }
  return std::nullopt;
}

void storage::RemoveStaleSessionWrites() const {
  if (!cacheDirectory.empty()) RemoveStaleTemporaryFiles(cacheDirectory, kSessionFileName);
}

usererr::MaybeError storage::RemoveAutocompleteFolder() const {
  const std::string path = Join(configDirectory, kAutocompleteFolderName);
  bool isDirectory = false;
  if (Examine(path, isDirectory) == std::errc::no_such_file_or_directory) return std::nullopt;
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
  if (ec) return newWriteFileError(kDescriptionAutocompleteFolder, path, ec);
  return std::nullopt;
}

}  // namespace zorv::file
