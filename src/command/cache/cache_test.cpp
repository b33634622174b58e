#include "command/cache/cache.h"

#include <gtest/gtest.h>

#include <ctime>

#include "command/encode.h"
#include "command/load.h"
#include "platform/files.h"
#include "support/testing/temp_home.h"
#include "support/testing/trace_capture.h"

namespace zorv::command::cache {
namespace {

constexpr const char* kServer = "https://cli.example.org";
constexpr const char* kBody = R"({"ETag": "from body", "serverVersion": "from body",
  "groups": {"accounts": {"objectTypes": {"subaccount": {"actions": {
    "list": {"help": {"summary": "List"}}}}}}}})";

// The cache file, the server and the environment, in memory.
struct World {
  std::optional<std::string> file;  // the commands cache file; none: missing
  int reads = 0;
  int writes = 0;
  std::vector<std::string> sentTags;
  protocol::CommandMetadataResponse answer;
  std::optional<std::string> root;  // the cache root; none: cannot be named
  std::optional<std::string> maxAgeHours;
  // Whether the file is written in parts, and whether such a write fails.
  bool inParts = false;
  bool partsFail = false;
  int partWrites = 0;
  // Whether the index is made from the places of the written definitions,
  // and the index so made (the number of places).
  bool indexFromPlaces = false;
  std::optional<size_t> placesIndexed;
  int loads = 0;

  MetadataCache cache() {
    Backend b;
    b.fetch = [this](const std::string& url, const std::string& etag) {
      EXPECT_EQ(url, kServer);
      sentTags.push_back(etag);
      return answer;
    };
    b.readCache = [this]() -> usererr::Result<PaddedText> {
      ++reads;
      if (!file) return usererr::Error::Technical("no such file");
      return PaddedText(*file);
    };
    b.writeCache = [this](std::string_view bytes) {
      file = std::string(bytes);
      ++writes;
    };
    if (inParts) {
      b.writeCacheInParts = [this](const auto& produce) {
        ++partWrites;
        std::string text;
        if (!produce([&text](std::string_view part) { text.append(part); })) return false;
        if (partsFail) return false;
        file = std::move(text);
        return true;
      };
    }
    if (indexFromPlaces) {
      b.indexStreamed = [this](const Metadata&, const std::vector<TextPlace>& places, size_t size) {
        EXPECT_EQ(size, file->size());
        placesIndexed = places.size();
      };
      b.loadCache = [this]() -> usererr::Result<Metadata> {
        ++loads;
        if (!file) return usererr::Error::Technical("no such file");
        return LoadMetadata(PaddedText(*file));
      };
    }
    b.cacheRoot = [this]() -> usererr::Result<std::string> {
      if (!root) return usererr::Error::Technical("no cache folder");
      return *root;
    };
    b.maxCacheFileAgeHours = [this] { return maxAgeHours; };
    return MetadataCache(std::move(b));
  }
};

protocol::CommandMetadataResponse delivered(std::string body, std::string etag,
                                            std::string serverVersion) {
  return {std::move(body), std::move(etag), std::move(serverVersion), std::nullopt};
}

protocol::CommandMetadataResponse confirmed(std::string etag, std::string serverVersion) {
  return delivered("", std::move(etag), std::move(serverVersion));
}

// The stored form of the body as delivered with the given tag and version.
std::string storedForm(const std::string& etag, const std::string& serverVersion) {
  World w;
  w.answer = delivered(kBody, etag, serverVersion);
  EXPECT_TRUE(w.cache().GetMetadata(kServer).ok());
  return w.file.value_or("");
}

TEST(MetadataCacheTest, DownloadIsStoredWithTheTagAndVersionOfTheAnswer) {
  World w;
  w.answer = delivered(kBody, "t1", "1.0");
  auto m = w.cache().GetMetadata(kServer);
  ASSERT_TRUE(m.ok());
  EXPECT_EQ(w.sentTags, std::vector<std::string>{""});
  EXPECT_EQ(m->ETag, "t1");
  EXPECT_EQ(m->ServerVersion, "1.0");
  EXPECT_TRUE(m->FindCommand("list", "accounts/subaccount").found);
  EXPECT_EQ(w.writes, 1);
  EXPECT_EQ(w.file, *EncodeMetadata(*m));
  EXPECT_EQ(w.file->rfind(R"({"ETag":"t1","ServerVersion":"1.0","Groups":{"accounts")", 0), 0u);
}

// Written in parts, the download is the same text, and the run goes on with
// the catalogue read back from the file. When that write fails, the file
// stays as it was and the run goes on with the download all the same.
TEST(MetadataCacheTest, DownloadWrittenInPartsIsTheSameFile) {
  World w;
  w.inParts = true;
  w.answer = delivered(kBody, "t1", "1.0");
  auto m = w.cache().GetMetadata(kServer);
  ASSERT_TRUE(m.ok());
  EXPECT_EQ(w.partWrites, 1);
  EXPECT_EQ(w.writes, 0);
  EXPECT_EQ(w.reads, 2);  // the missing copy, then the file just written
  EXPECT_EQ(w.file, storedForm("t1", "1.0"));
  EXPECT_EQ(m->ETag, "t1");
  EXPECT_EQ(m->FindCommand("list", "accounts/subaccount").definition->Help.Summary, "List");

  World failing;
  failing.inParts = true;
  failing.partsFail = true;
  failing.file = storedForm("t0", "0.9");
  failing.answer = delivered(kBody, "t1", "1.0");
  auto kept = failing.cache().GetMetadata(kServer);
  ASSERT_TRUE(kept.ok());
  EXPECT_EQ(kept->ETag, "t1");
  EXPECT_TRUE(kept->FindCommand("list", "accounts/subaccount").found);
  EXPECT_EQ(failing.partWrites, 1);
  EXPECT_EQ(failing.writes, 0);
  EXPECT_EQ(failing.file, storedForm("t0", "0.9"));

  // With an index made from where the definitions went, the run reads the
  // catalogue through it and not the whole file.
  World placed;
  placed.inParts = true;
  placed.indexFromPlaces = true;
  placed.answer = delivered(kBody, "t1", "1.0");
  auto m2 = placed.cache().GetMetadata(kServer);
  ASSERT_TRUE(m2.ok());
  EXPECT_EQ(placed.placesIndexed, 1u);
  EXPECT_EQ(placed.loads, 2);  // the missing copy, then the file just written
  EXPECT_EQ(placed.reads, 0);
  EXPECT_EQ(placed.file, storedForm("t1", "1.0"));
  EXPECT_EQ(m2->FindCommand("list", "accounts/subaccount").definition->Help.Summary, "List");

  // A definition that does not decode: nothing is written at all.
  World refused;
  refused.inParts = true;
  refused.file = storedForm("t0", "0.9");
  refused.answer = delivered(R"({"groups": {"g": {"objectTypes": {"o": {"actions": {"a":
      {"parameters": {"p": {"keys": "--p"}}}}}}}}})",
                             "t1", "1.0");
  auto error = refused.cache().GetMetadata(kServer);
  ASSERT_FALSE(error.ok());
  EXPECT_EQ(error.error().Message(), "Could not unmarshal metadata json");
  EXPECT_EQ(refused.file, storedForm("t0", "0.9"));
}

TEST(MetadataCacheTest, ConfirmedCopyIsUsedAndNotRewritten) {
  World w;
  w.file = storedForm("t1", "1.0");
  w.answer = confirmed("t1", "1.0");
  auto m = w.cache().GetMetadata(kServer);
  ASSERT_TRUE(m.ok());
  EXPECT_EQ(w.sentTags, std::vector<std::string>{"t1"});
  EXPECT_EQ(w.writes, 0);
  EXPECT_EQ(m->ETag, "t1");
  EXPECT_EQ(m->FindCommand("list", "accounts/subaccount").definition->Help.Summary, "List");
}

TEST(MetadataCacheTest, ConfirmedCopyWithNewServerVersionIsRewrittenWithIt) {
  World w;
  w.file = storedForm("t1", "1.0");
  w.answer = confirmed("t1", "1.1");
  auto m = w.cache().GetMetadata(kServer);
  ASSERT_TRUE(m.ok());
  EXPECT_EQ(m->ServerVersion, "1.1");
  EXPECT_EQ(w.writes, 1);
  EXPECT_EQ(w.file, storedForm("t1", "1.1"));
}

// A world whose cache reads one group on its own, as the index allows.
struct NarrowingWorld : World {
  std::vector<std::string> groupWords;

  MetadataCache cache() {
    Backend b;
    b.fetch = [this](const std::string&, const std::string& etag) {
      sentTags.push_back(etag);
      return answer;
    };
    b.readCache = [this]() -> usererr::Result<PaddedText> {
      ++reads;
      if (!file) return usererr::Error::Technical("no such file");
      return PaddedText(*file);
    };
    b.loadCacheGroup = [this](std::string_view word) -> usererr::Result<Metadata> {
      groupWords.emplace_back(word);
      if (!file) return usererr::Error::Technical("no such file");
      auto m = LoadMetadata(PaddedText(R"({"groups": {"accounts": {"objectTypes": {"subaccount":
          {"actions": {"list": {"help": {"summary": "narrowed"}}}}}}}})"));
      m->ETag = "t1";
      m->ServerVersion = "1.0";
      return m;
    };
    b.writeCache = [this](std::string_view bytes) {
      file = std::string(bytes);
      ++writes;
    };
    b.cacheRoot = [] { return usererr::Result<std::string>(std::string("/nonexistent")); };
    b.maxCacheFileAgeHours = [] { return std::optional<std::string>(); };
    return MetadataCache(std::move(b));
  }
};

// The one group serves while the server confirms the cached catalogue; a
// new server version is stored with the whole catalogue, never with the
// group alone.
TEST(MetadataCacheTest, OneGroupServesWhileTheCopyIsCurrentAndIsNeverStored) {
  NarrowingWorld w;
  w.file = storedForm("t1", "1.0");
  w.answer = confirmed("t1", "1.0");
  MetadataCache cache = w.cache();
  auto m = cache.GetMetadataFor(kServer, "accounts/subaccount");
  ASSERT_TRUE(m.ok());
  EXPECT_EQ(w.groupWords, std::vector<std::string>{"accounts"});
  EXPECT_EQ(w.sentTags, std::vector<std::string>{"t1"});
  EXPECT_EQ(m->FindCommand("list", "accounts/subaccount").definition->Help.Summary, "narrowed");
  EXPECT_EQ(w.reads, 0);
  EXPECT_EQ(w.writes, 0);
  auto preferred = w.cache().GetMetadataCachePreferredFor(kServer, "accounts/subaccount");
  ASSERT_TRUE(preferred.ok());
  EXPECT_EQ(w.sentTags.size(), 1u);

  w.answer = confirmed("t1", "1.1");
  auto updated = w.cache().GetMetadataFor(kServer, "accounts/subaccount");
  ASSERT_TRUE(updated.ok());
  EXPECT_EQ(updated->ServerVersion, "1.1");
  EXPECT_EQ(w.writes, 1);
  EXPECT_EQ(w.file, storedForm("t1", "1.1"));

  // A new catalogue from the server is handed out and stored whole.
  w.answer = delivered(kBody, "t2", "1.1");
  auto fresh = w.cache().GetMetadataFor(kServer, "accounts/subaccount");
  ASSERT_TRUE(fresh.ok());
  EXPECT_EQ(fresh->ETag, "t2");
  EXPECT_EQ(fresh->FindCommand("list", "accounts/subaccount").definition->Help.Summary, "List");
  EXPECT_EQ(w.file, storedForm("t2", "1.1"));
}

// The same for the help of one command, which falls back on the cached
// copy when the server cannot be asked or sends what cannot be taken.
TEST(MetadataCacheTest, OneGroupStandsInForTheCacheAlsoWhenTheServerFails) {
  NarrowingWorld w;
  w.file = storedForm("t1", "1.0");
  const auto summary = [](const MetadataOrCached& got) {
    return got.metadata->FindCommand("list", "accounts/subaccount").definition->Help.Summary;
  };
  w.answer = confirmed("t1", "1.0");
  MetadataOrCached got = w.cache().GetMetadataOrCachedFor(kServer, "accounts/subaccount");
  ASSERT_TRUE(got.metadata.ok());
  EXPECT_TRUE(got.narrowed);
  EXPECT_FALSE(got.serverError);
  EXPECT_EQ(summary(got), "narrowed");
  EXPECT_EQ(w.reads, 0);

  w.answer.Error = usererr::NewErrorS("Error loading commands from server");
  got = w.cache().GetMetadataOrCachedFor(kServer, "accounts/subaccount");
  ASSERT_TRUE(got.metadata.ok());
  EXPECT_TRUE(got.narrowed);
  ASSERT_TRUE(got.serverError);
  EXPECT_EQ(got.serverError->Message(), "Error loading commands from server");

  // A catalogue that does not decode is refused; the cached group stands in.
  w.answer = delivered(R"({"groups": 5})", "t2", "1.0");
  got = w.cache().GetMetadataOrCachedFor(kServer, "accounts/subaccount");
  ASSERT_TRUE(got.metadata.ok());
  EXPECT_TRUE(got.narrowed);
  EXPECT_TRUE(got.serverError);
  EXPECT_EQ(w.writes, 0);

  w.answer = delivered(kBody, "t2", "1.0");
  got = w.cache().GetMetadataOrCachedFor(kServer, "accounts/subaccount");
  ASSERT_TRUE(got.metadata.ok());
  EXPECT_FALSE(got.narrowed);
  EXPECT_FALSE(got.serverError);
  EXPECT_EQ(summary(got), "List");
  EXPECT_EQ(w.file, storedForm("t2", "1.0"));
  EXPECT_EQ(w.sentTags, (std::vector<std::string>{"t1", "t1", "t1", "t1"}));

  // Whether a word names a group is read through the index too.
  w.groupWords.clear();
  MetadataCache cache = w.cache();
  EXPECT_TRUE(cache.CachedGroupMayBeNamed("accounts"));
  EXPECT_FALSE(cache.CachedGroupMayBeNamed("list"));
  EXPECT_EQ(w.groupWords, (std::vector<std::string>{"accounts", "list"}));
  w.file.reset();
  EXPECT_TRUE(w.cache().CachedGroupMayBeNamed("list")) << "cannot be told";
}

TEST(MetadataCacheTest, NewTagBringsTheNewDocument) {
  World w;
  w.file = storedForm("t1", "1.0");
  w.answer = delivered(R"({"groups": {}})", "t2", "1.0");
  auto m = w.cache().GetMetadata(kServer);
  ASSERT_TRUE(m.ok());
  EXPECT_EQ(w.sentTags, std::vector<std::string>{"t1"});
  EXPECT_TRUE(m->Groups.empty());
  EXPECT_EQ(w.file, R"({"ETag":"t2","ServerVersion":"1.0","Groups":null})");
}

TEST(MetadataCacheTest, UnusableCacheFileIsReplacedByADownload) {
  for (const std::optional<std::string>& file :
       {std::optional<std::string>(), std::optional<std::string>(""),
        std::optional<std::string>("{\"ETag\":\"t1\",\"Groups\":"),
        std::optional<std::string>(R"({"ETag":"t1","ServerVersion":"1.0","Groups":[]})"),
        std::optional<std::string>(R"({"ETag":"t1","Groups":{"g":{"Summary":7}}})")}) {
    World w;
    w.file = file;
    w.answer = delivered(kBody, "t1", "1.0");
    auto m = w.cache().GetMetadata(kServer);
    ASSERT_TRUE(m.ok()) << file.value_or("(missing)");
    EXPECT_EQ(w.sentTags, std::vector<std::string>{""}) << file.value_or("(missing)");
    EXPECT_EQ(w.file, storedForm("t1", "1.0")) << file.value_or("(missing)");
  }
}

TEST(MetadataCacheTest, FailedDownloadLeavesTheCacheAlone) {
  const std::string stored = storedForm("t1", "1.0");
  World w;
  w.file = stored;
  w.answer = confirmed("", "");
  w.answer.Error = usererr::NewErrorS("Error loading commands from server");
  auto m = w.cache().GetMetadata(kServer);
  ASSERT_FALSE(m.ok());
  EXPECT_EQ(m.error().Message(), "Error loading commands from server");

  w.answer = delivered(R"({"groups": {"accounts": []}})", "t2", "1.0");
  m = w.cache().GetMetadata(kServer);
  ASSERT_FALSE(m.ok());
  EXPECT_EQ(m.error().Message(), "Could not unmarshal metadata json");
  EXPECT_EQ(m.error().ExitCode(), usererr::ExitCode::Error);
  EXPECT_NE(m.error().Cause(), nullptr);
  EXPECT_EQ(w.writes, 0);
  EXPECT_EQ(w.file, stored);
}

TEST(MetadataCacheTest, CachePreferredAsksTheServerOnlyWithoutUsableCache) {
  testsupport::TraceCapture trace;
  World w;
  w.file = storedForm("t1", "1.0");
  w.answer = delivered(kBody, "t2", "2.0");
  auto m = w.cache().GetMetadataCachePreferred(kServer);
  ASSERT_TRUE(m.ok());
  EXPECT_EQ(m->ETag, "t1");
  EXPECT_TRUE(w.sentTags.empty());
  EXPECT_TRUE(trace.Contains("Command cache is used without checking for update"));

  w.file = "not json";
  m = w.cache().GetMetadataCachePreferred(kServer);
  ASSERT_TRUE(m.ok());
  EXPECT_EQ(m->ETag, "t2");
  EXPECT_EQ(w.sentTags, std::vector<std::string>{""});
}

TEST(MetadataCacheTest, TheCachedCopyStandsInWhenTheServerCannotBeAsked) {
  World w;
  w.file = storedForm("t1", "1.0");
  w.answer = confirmed("t1", "1.0");
  MetadataOrCached got = w.cache().GetMetadataOrCached(kServer);
  ASSERT_TRUE(got.metadata.ok());
  EXPECT_FALSE(got.serverError);
  EXPECT_EQ(got.metadata->ETag, "t1");
  EXPECT_EQ(got.metadata->Groups.count("accounts"), 1u);

  w.answer.Error = usererr::NewErrorS("Error loading commands from server");
  got = w.cache().GetMetadataOrCached(kServer);
  ASSERT_TRUE(got.serverError);
  EXPECT_EQ(got.serverError->Message(), "Error loading commands from server");
  ASSERT_TRUE(got.metadata.ok());
  EXPECT_EQ(got.metadata->Groups.count("accounts"), 1u);
  EXPECT_EQ(w.sentTags, (std::vector<std::string>{"t1", "t1"}));

  w.file = "not json";
  got = w.cache().GetMetadataOrCached(kServer);
  ASSERT_TRUE(got.serverError);
  EXPECT_FALSE(got.metadata.ok());
  EXPECT_EQ(w.sentTags.back(), "");
}

TEST(MetadataCacheTest, CachedCopyAndItsServerVersion) {
  World w;
  EXPECT_EQ(w.cache().GetCachedMetadataServerVersion(), "");
  auto missing = w.cache().GetCachedMetadata();
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().Message(), "no such file");

  w.file = "[]";
  EXPECT_EQ(w.cache().GetCachedMetadataServerVersion(), "");
  EXPECT_EQ(w.cache().GetCachedMetadata().error().Message(), "Could not unmarshal metadata json");

  w.file = storedForm("t1", "1.0");
  EXPECT_EQ(w.cache().GetCachedMetadataServerVersion(), "1.0");
  EXPECT_TRUE(w.sentTags.empty());
}

TEST(MetadataCacheTest, ARunReadsTheCacheFileOnceAndThenKeepsWhatItStores) {
  World w;
  w.file = storedForm("t1", "1.0");
  w.answer = confirmed("t1", "1.0");
  MetadataCache cache = w.cache();
  EXPECT_EQ(cache.GetCachedMetadataServerVersion(), "1.0");
  EXPECT_TRUE(cache.GetCachedMetadata().ok());
  EXPECT_TRUE(cache.GetMetadataCachePreferred(kServer).ok());
  EXPECT_TRUE(cache.GetMetadata(kServer).ok());
  EXPECT_EQ(w.reads, 1);

  w.answer = delivered(R"({"groups": {}})", "t2", "2.0");
  ASSERT_FALSE(cache.RefreshMetadata(kServer).has_value());
  auto m = cache.GetCachedMetadata();
  ASSERT_TRUE(m.ok());
  EXPECT_EQ(m->ETag, "t2");
  EXPECT_TRUE(m->Groups.empty());
  EXPECT_EQ(w.reads, 1);
}

TEST(MetadataCacheTest, RefreshDownloadsUnconditionallyAndTidies) {
  testsupport::TempHome home;
  const std::string old = home.path("cache/Ostrel/zorv/0123/session");
  testsupport::WriteFile(old, "s");
  const int64_t twoHoursAgo = (int64_t{::time(nullptr)} - 7200) * 1000000000;
  ASSERT_FALSE(platform::SetModifiedTime(old, twoHoursAgo));

  World w;
  w.file = storedForm("t1", "1.0");
  w.root = home.path("cache/Ostrel/zorv");
  w.maxAgeHours = "1";
  w.answer = delivered(kBody, "t1", "1.0");
  EXPECT_FALSE(w.cache().RefreshMetadata(kServer).has_value());
  EXPECT_EQ(w.sentTags, std::vector<std::string>{""});
  EXPECT_EQ(w.writes, 1);
  EXPECT_FALSE(testsupport::Exists(old));

  // A failed download is reported, and the cache root is tidied all the same.
  testsupport::WriteFile(old, "s");
  ASSERT_FALSE(platform::SetModifiedTime(old, twoHoursAgo));
  w.answer.Error = usererr::NewErrorS("Unexpected response code 404");
  auto error = w.cache().RefreshMetadata(kServer);
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->Message(), "Unexpected response code 404");
  EXPECT_FALSE(testsupport::Exists(old));

  w.root.reset();  // a cache root that cannot be named is left alone
  w.answer.Error.reset();
  EXPECT_FALSE(w.cache().RefreshMetadata(kServer).has_value());
}

}  // namespace
}  // namespace zorv::command::cache
