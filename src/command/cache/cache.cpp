#include "command/cache/cache.h"

#include "command/cache/tidy.h"
#include "command/decode.h"
#include "command/encode.h"
#include "command/load.h"
#include "support/localize/localize.h"
#include "support/logger/logger.h"

namespace zorv::command::cache {

const usererr::Result<Metadata>& MetadataCache::cached() {
  if (!cached_) {
    if (backend_.loadCache) {
      cached_ = backend_.loadCache();
    } else if (auto text = backend_.readCache(); text.ok()) {
      cached_ = LoadMetadata(*text);
    } else {
      cached_ = text.error();
    }
  }
  return *cached_;
}

usererr::Result<Metadata> MetadataCache::GetMetadata(const std::string& serverURL) {
  // A cache that cannot be read or decoded is replaced by a download; a
  // partly readable one is not trusted in part.
  static const Metadata none;
  return checkAndUpdateCacheIfNeeded(serverURL, cached().ok() ? *cached() : none);
}

usererr::Result<Metadata> MetadataCache::GetMetadataFor(const std::string& serverURL,
                                                        std::string_view qualifiedType) {
  // Once the whole catalogue is read, or without a narrowed reading, the
  // whole one serves.
  if (cached_ || !backend_.loadCacheGroup) return GetMetadata(serverURL);
  usererr::Result<Metadata> narrowed =
      backend_.loadCacheGroup(SplitQualifiedType(qualifiedType).first);
  if (!narrowed.ok()) return GetMetadata(serverURL);
  protocol::CommandMetadataResponse answer = backend_.fetch(serverURL, narrowed->ETag);
  if (answer.Error) return *answer.Error;
  if (!narrowed->ETag.empty() && narrowed->ETag == answer.Etag &&
      narrowed->ServerVersion == answer.ServerVersion) {
    return narrowed;
  }
  // A new catalogue, or a new server version to be stored with the whole
  // cached one.
  static const Metadata none;
  return applyAnswer(std::move(answer), cached().ok() ? *cached() : none);
}

usererr::Result<Metadata> MetadataCache::GetMetadataCachePreferredFor(
    const std::string& serverURL, std::string_view qualifiedType) {
  if (cached_ || !backend_.loadCacheGroup) return GetMetadataCachePreferred(serverURL);
  usererr::Result<Metadata> narrowed =
      backend_.loadCacheGroup(SplitQualifiedType(qualifiedType).first);
  if (!narrowed.ok()) return GetMetadataCachePreferred(serverURL);
  logger::Log(localize::LogCacheUsedDirectly);
  return narrowed;
}

MetadataOrCached MetadataCache::GetMetadataOrCached(const std::string& serverURL) {
  static const Metadata none;
  usererr::Result<Metadata> current =
      checkAndUpdateCacheIfNeeded(serverURL, cached().ok() ? *cached() : none);
  if (current.ok()) return {std::move(current), std::nullopt};
  return {cached(), current.error()};
}

usererr::MaybeError MetadataCache::RefreshMetadata(const std::string& serverURL) {
  const Metadata none;
  auto result = checkAndUpdateCacheIfNeeded(serverURL, none);
  if (auto root = backend_.cacheRoot(); root.ok()) {
    TidyCache(*root, MaxCacheFileAgeSeconds(backend_.maxCacheFileAgeHours()));
  }
  if (!result.ok()) return result.error();
  return std::nullopt;
}

usererr::Result<Metadata> MetadataCache::GetCachedMetadata() { return cached(); }

usererr::Result<Metadata> MetadataCache::GetMetadataCachePreferred(const std::string& serverURL) {
  auto cached = GetCachedMetadata();
  if (cached.ok()) {
    logger::Log(localize::LogCacheUsedDirectly);
    return cached;
  }
  return GetMetadata(serverURL);
}

std::string MetadataCache::GetCachedMetadataServerVersion() {
  const usererr::Result<Metadata>& read = cached();
  return read.ok() ? read->ServerVersion : std::string();
}

usererr::Result<Metadata> MetadataCache::checkAndUpdateCacheIfNeeded(const std::string& serverURL,
                                                                     const Metadata& cached) {
  protocol::CommandMetadataResponse answer = backend_.fetch(serverURL, cached.ETag);
  if (answer.Error) return *answer.Error;
  return applyAnswer(std::move(answer), cached);
}

usererr::Result<Metadata> MetadataCache::applyAnswer(protocol::CommandMetadataResponse answer,
                                                     const Metadata& cached) {
  if (!cached.ETag.empty() && cached.ETag == answer.Etag) {
    if (cached.ServerVersion == answer.ServerVersion) return cached;
    Metadata updated = cached;
    updated.ServerVersion = answer.ServerVersion;
    if (storeMetadata(updated)) logger::Log(localize::LogServerVersionUpdateFailed);
    return updated;
  }
  auto fresh = DecodeMetadata(answer.Metadata);
  // The decoded catalogue owns its texts: the body goes before the written
  // form is made.
  std::string().swap(answer.Metadata);
  if (!fresh.ok()) return fresh.error();
  fresh->ETag = answer.Etag;
  fresh->ServerVersion = answer.ServerVersion;
  if (auto error = storeMetadata(*fresh)) return *error;
  return fresh;
}

usererr::MaybeError MetadataCache::storeMetadata(const Metadata& metadata) {
  auto text = EncodeMetadata(metadata);
  if (!text.ok()) return text.error();
  backend_.writeCache(*text);
  cached_ = metadata;
  if (backend_.indexCache) {
    // The text becomes the padded text the index is read from, without a
    // copy when it has the room (it usually has, from growing).
    text->reserve(text->size() + PaddedText::kPadding);
    backend_.indexCache(PaddedText(std::move(*text)));
  }
  return std::nullopt;
}

}  // namespace zorv::command::cache
