// The cache's connection to the files, the server and the environment.
#include <cstdlib>

#include "command/cache/cache.h"
#include "command/cache/index.h"
#include "command/cache/mapped_file.h"
#include "storage/file/file_error.h"
#include "storage/file/storage.h"

namespace zorv::command::cache {
namespace {

IndexFiles indexFiles(const file::storage& storage) {
  return {storage.GetCommandsCacheFilePath(), storage.GetCommandsIndexFilePath(),
          [storage](std::string_view bytes) { storage.WriteMetadataCacheIndex(bytes); }};
}

}  // namespace

Backend DefaultBackend(const protocol::Connection& connection, const file::storage& files) {
  Backend backend;
  backend.fetch = [connection](const std::string& serverURL, const std::string& etag) {
    return protocol::FetchCommandMetadata(connection, serverURL, etag);
  };
  backend.readCache = [files]() -> usererr::Result<PaddedText> {
    const std::string path = files.GetCommandsCacheFilePath();
    PaddedText text;
    if (const std::error_code ec = MapFile(path, text)) {
      return file::newReadFileError(file::kDescriptionCommandsCache, path, ec);
    }
    return text;
  };
  backend.loadCache = [files] { return LoadIndexedCatalogue(indexFiles(files)); };
  backend.loadCacheGroup = [files](std::string_view groupWord) {
    return LoadIndexedCatalogueGroup(indexFiles(files), groupWord);
  };
  backend.writeCache = [files](std::string_view bytes) { files.WriteMetadataCache(bytes); };
  backend.writeCacheInParts = [files](const auto& produce) {
    return files.WriteMetadataCacheInParts(produce);
  };
  backend.indexStreamed = [files](const Metadata& written, const std::vector<TextPlace>& places,
                                  size_t size) {
    IndexStreamedCatalogue(indexFiles(files), written, places, size);
  };
  // The index for the next runs, from the text just written.
  backend.indexCache = [files](const PaddedText& written, const Metadata& loaded) {
    IndexWrittenCatalogue(indexFiles(files), written, loaded);
  };
  backend.cacheRoot = [] { return file::GetRootDirectoryOfCliCacheFiles(); };
  backend.maxCacheFileAgeHours = []() -> std::optional<std::string> {
    const char* value = std::getenv("ZORV_MAX_CACHE_FILE_AGE_HOURS");
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  };
  return backend;
}

}  // namespace zorv::command::cache
