#include "command/cache/cache.h"

#include <algorithm>

#include "command/cache/tidy.h"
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

MetadataOrCached MetadataCache::GetMetadataOrCachedFor(const std::string& serverURL,
                                                       std::string_view qualifiedType) {
  if (cached_ || !backend_.loadCacheGroup) return GetMetadataOrCached(serverURL);
  usererr::Result<Metadata> narrowed =
      backend_.loadCacheGroup(SplitQualifiedType(qualifiedType).first);
  if (!narrowed.ok()) return GetMetadataOrCached(serverURL);
  protocol::CommandMetadataResponse answer = backend_.fetch(serverURL, narrowed->ETag);
  if (answer.Error) return {std::move(narrowed), std::move(answer.Error), true};
  if (!narrowed->ETag.empty() && narrowed->ETag == answer.Etag &&
      narrowed->ServerVersion == answer.ServerVersion) {
    return {std::move(narrowed), std::nullopt, true};
  }
  // A new catalogue, or a new server version to be stored with the whole
  // cached one; one that cannot be taken leaves the cached group standing in.
  static const Metadata none;
  usererr::Result<Metadata> current =
      applyAnswer(std::move(answer), cached().ok() ? *cached() : none);
  if (current.ok()) return {std::move(current), std::nullopt, false};
  return {std::move(narrowed), current.error(), true};
}

bool MetadataCache::CachedGroupMayBeNamed(std::string_view word) {
  const auto names = [word](const Metadata& metadata) {
    for (const auto& [name, group] : metadata.Groups) {
      if (name == word ||
          std::find(group.Aliases.begin(), group.Aliases.end(), word) != group.Aliases.end()) {
        return true;
      }
    }
    return false;
  };
  if (cached_) return !cached_->ok() || names(**cached_);
  if (!backend_.loadCacheGroup) return true;
  const usererr::Result<Metadata> found = backend_.loadCacheGroup(word);
  return !found.ok() || names(*found);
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
    // (`cached` may be the cached catalogue that storing replaces: it is
    // not used after.)
    Metadata updated = cached;
    updated.ServerVersion = answer.ServerVersion;
    if (auto text = EncodeMetadata(updated); text.ok()) {
      if (auto stored = storeText(std::move(*text)); stored.ok()) return stored;
    }
    logger::Log(localize::LogServerVersionUpdateFailed);
    return updated;
  }
  // The served document is read lazily and each definition decoded only to
  // be written: the catalogue is never held decoded as a whole. Once the
  // written form is made, the document goes.
  bool triedInParts = false;
  bool written = false;
  bool indexed = false;
  usererr::Result<std::string> text = [&]() -> usererr::Result<std::string> {
    PaddedText served(std::move(answer.Metadata));
    usererr::Result<Metadata> fresh = LoadMetadata(served);
    if (!fresh.ok()) return fresh.error();
    fresh->ETag = answer.Etag;
    fresh->ServerVersion = answer.ServerVersion;
    if (backend_.writeCacheInParts) {
      // Straight into the file, a part at a time.
      usererr::MaybeError failure;
      triedInParts = true;
      std::vector<TextPlace> places;
      size_t size = 0;
      const bool placed = backend_.indexStreamed && backend_.loadCache;
      written = backend_.writeCacheInParts([&](const std::function<void(std::string_view)>& sink) {
        const std::function<void(std::string_view)> counted = [&](std::string_view part) {
          size += part.size();
          sink(part);
        };
        failure = StreamServedMetadata(*fresh, counted, placed ? &places : nullptr);
        return !failure;
      });
      if (failure) return *failure;
      if (written && placed) {
        // The index from where each definition went, so that the file is
        // not read back to make it.
        backend_.indexStreamed(*fresh, places, size);
        indexed = true;
      }
      if (written) return std::string();
      // Not written (and traced): the run goes on with the text made in
      // memory, without a second try at writing it.
    }
    // The written form spells every field out: about 1.7 times the served
    // document; the room beyond what is written takes no memory.
    return EncodeServedMetadata(*fresh, served.Text().size() * 2 + 4096);
  }();
  if (!text.ok()) return text.error();
  if (written) {
    // The catalogue from now on is the one in the file, read as the next
    // run reads it.
    if (indexed) {
      if (usererr::Result<Metadata> loaded = backend_.loadCache(); loaded.ok()) {
        cached_ = loaded;
        return loaded;
      }
    }
    usererr::Result<PaddedText> file = backend_.readCache();
    if (!file.ok()) return file.error();
    return storeWritten(*file);
  }
  return storeText(std::move(*text), !triedInParts);
}

usererr::Result<Metadata> MetadataCache::storeText(std::string text, bool write) {
  if (write) backend_.writeCache(text);
  // From now on the catalogue is the one written, read lazily from the text
  // as the next run reads it from the file; the text becomes the padded text
  // without a copy when it has the room (it usually has, from growing).
  text.reserve(text.size() + PaddedText::kPadding);
  return storeWritten(PaddedText(std::move(text)));
}

usererr::Result<Metadata> MetadataCache::storeWritten(const PaddedText& written) {
  usererr::Result<Metadata> stored = LoadMetadata(written);
  if (!stored.ok()) return stored.error();
  if (backend_.indexCache) backend_.indexCache(written, *stored);
  cached_ = stored;
  return stored;
}

}  // namespace zorv::command::cache
