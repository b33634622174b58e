#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "command/encode.h"
#include "command/metadata.h"
#include "command/padded_text.h"
#include "protocol/metadata.h"
#include "storage/file/storage.h"
#include "support/usererr/usererr.h"

// The command catalogue kept in the commands cache file of the current
// configuration, together with the entity tag and server version it was
// delivered with. Before a command runs the server is asked with the cached
// entity tag and confirms the copy (304) or sends a new one; completion uses
// the copy without asking. Storing never fails a run: a cache that cannot be
// written costs a later download.
//
// Reading is cheap: the real backend reads the small index beside the file
// and only the definitions that are decoded (Command::Get), and the cache of
// a run reads the file once; every later call of the run (a help page, the
// invalid-command page, the client information) gets the same catalogue,
// or the catalogue stored since. A Metadata is cheap to copy: copies share
// the definitions.
namespace zorv::command::cache {

// What the cache needs from the rest of the program.
struct Backend {
  // The conditional download.
  std::function<protocol::CommandMetadataResponse(const std::string& serverURL,
                                                  const std::string& etag)>
      fetch;
  // The commands cache file, or its file error.
  std::function<usererr::Result<PaddedText>()> readCache;
  // The cached catalogue, or the file or decoding error; when set it is
  // used instead of decoding readCache with LoadMetadata (the real backend
  // reads through the index beside the file, see index.h).
  std::function<usererr::Result<Metadata>()> loadCache;
  // The cached catalogue narrowed to the group a group word names (see
  // DecodeIndexGroup in index.h), or the file or decoding error; when unset
  // the whole cached catalogue is used.
  std::function<usererr::Result<Metadata>(std::string_view groupWord)> loadCacheGroup;
  // Replaces the commands cache file; failures are only traced.
  std::function<void(std::string_view bytes)> writeCache;
  // Replaces the commands cache file with a text made in parts: `produce`
  // hands the parts to its sink and tells whether the text is complete; true
  // when the file was replaced (failures are only traced). When set, a
  // downloaded catalogue is written this way and then read from the file
  // with readCache, so its written form is never held in memory as a whole.
  std::function<bool(const std::function<bool(const std::function<void(std::string_view)>&)>&)>
      writeCacheInParts;
  // Called after writeCacheInParts wrote the file (`size` bytes) with the
  // catalogue written and the places of its definitions in the file: writes
  // the index beside the file; the run's catalogue is then read with
  // loadCache. When unset (or loadCache is), the file is read back.
  std::function<void(const Metadata& written, const std::vector<TextPlace>& places, size_t size)>
      indexStreamed;
  // Called after writeCache with what it wrote and the catalogue read
  // lazily from it: writes the index beside the file (see index.h); when
  // unset no index is written.
  std::function<void(const PaddedText& written, const Metadata& loaded)> indexCache;
  // The folder below which every configuration's cache folder lies.
  std::function<usererr::Result<std::string>()> cacheRoot;
  // The value of ZORV_MAX_CACHE_FILE_AGE_HOURS, if set.
  std::function<std::optional<std::string>()> maxCacheFileAgeHours;
};

// The real files of the given locations (the commands cache and its index
// in their cache folder), the environment of this run, and the server over
// the connection.
Backend DefaultBackend(const protocol::Connection& connection, const file::storage& files);

// The current catalogue, or the cached copy when the server cannot be asked.
struct MetadataOrCached {
  // The current catalogue; else the cached one; else the error of reading
  // the cache.
  usererr::Result<Metadata> metadata;
  // Set when the server could not be asked: its error.
  usererr::MaybeError serverError;
  // Set when the catalogue holds only the group that a qualified type
  // names (GetMetadataOrCachedFor).
  bool narrowed = false;
};

class MetadataCache {
 public:
  explicit MetadataCache(Backend backend) : backend_(std::move(backend)) {}

  // The current catalogue: the cached copy when the server confirms it (a
  // changed server version is stored), else the server's new one, stored.
  // A cache file that is missing or does not decode counts as empty.
  usererr::Result<Metadata> GetMetadata(const std::string& serverURL);
  // Downloads and stores the catalogue unconditionally, then tidies the
  // cache root (also after a failed download).
  usererr::MaybeError RefreshMetadata(const std::string& serverURL);
  // The cached catalogue without asking the server; the file or decoding
  // error otherwise.
  usererr::Result<Metadata> GetCachedMetadata();
  // GetMetadata, and when the server cannot be asked the cached catalogue
  // with the server's error beside it; the cache file is read once.
  MetadataOrCached GetMetadataOrCached(const std::string& serverURL);
  // GetMetadataOrCached narrowed as GetMetadataFor is: while the cached
  // catalogue is current, or when the server cannot be asked, it holds only
  // the group that `qualifiedType` names (and `narrowed` is set); a new
  // catalogue from the server is handed out whole.
  MetadataOrCached GetMetadataOrCachedFor(const std::string& serverURL,
                                          std::string_view qualifiedType);
  // Whether `word` is the name or an alias of a group of the cached
  // catalogue, read through the index without the rest; true when that
  // cannot be told.
  bool CachedGroupMayBeNamed(std::string_view word);
  // The cached catalogue if it can be read, else GetMetadata.
  usererr::Result<Metadata> GetMetadataCachePreferred(const std::string& serverURL);
  // GetMetadata and GetMetadataCachePreferred for finding the command of
  // one qualified type (Metadata::FindCommand): while the cached catalogue
  // is current, it holds only the group that the type names, read through
  // the index without the rest, so the cost does not grow with the
  // catalogue. A new catalogue from the server is handed out whole.
  usererr::Result<Metadata> GetMetadataFor(const std::string& serverURL,
                                           std::string_view qualifiedType);
  usererr::Result<Metadata> GetMetadataCachePreferredFor(const std::string& serverURL,
                                                         std::string_view qualifiedType);
  // The server version stored with the cached catalogue; empty when there
  // is none.
  std::string GetCachedMetadataServerVersion();

 private:
  // `cached` is handed out when the server confirms it and left as it is
  // when the server cannot be asked.
  usererr::Result<Metadata> checkAndUpdateCacheIfNeeded(const std::string& serverURL,
                                                        const Metadata& cached);
  // The server's answer to the question with `cached`'s entity tag applied:
  // `cached` when it confirms it (with a changed server version stored), else
  // its new catalogue, stored.
  usererr::Result<Metadata> applyAnswer(protocol::CommandMetadataResponse answer,
                                        const Metadata& cached);
  // Writes the written form `text` and makes the catalogue read lazily from
  // it the cached one.
  usererr::Result<Metadata> storeText(std::string text, bool write = true);
  usererr::Result<Metadata> storeWritten(const PaddedText& written);
  // The cache file's catalogue, read on first use.
  const usererr::Result<Metadata>& cached();

  Backend backend_;
  std::optional<usererr::Result<Metadata>> cached_;
};

}  // namespace zorv::command::cache
