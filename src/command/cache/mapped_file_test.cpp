#include "command/cache/mapped_file.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>
#endif

#include <filesystem>

#include "command/cache/cache.h"
#include "protocol/scripted_transport.h"
#include "storage/file/storage.h"
#include "support/testing/temp_home.h"

namespace zorv::command::cache {
namespace {

TEST(MapFileTest, ContentWithReadablePaddingBehindIt) {
  testsupport::TempHome home;
#ifdef _WIN32
  const size_t page = 4096;  // the file is read there, not mapped
#else
  const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
#endif
  for (size_t size : {size_t{1}, size_t{100}, page, 3 * page - 1}) {
    std::string content(size, 'x');
    content.front() = '{';
    testsupport::WriteFile(home.path("f.json"), content);
    PaddedText text;
    ASSERT_FALSE(MapFile(home.path("f.json"), text)) << size;
    EXPECT_EQ(text.Text(), content);
    ASSERT_GE(text.Readable(), size + PaddedText::kPadding);
    const char* end = text.Text().data() + size;
    for (size_t i = 0; i < PaddedText::kPadding; ++i) EXPECT_EQ(end[i], 0) << size;
  }
}

TEST(MapFileTest, FilesThatCannotBeMapped) {
  testsupport::TempHome home;
  PaddedText text;
  EXPECT_EQ(MapFile(home.path("missing"), text), std::errc::no_such_file_or_directory);
  EXPECT_EQ(MapFile(home.path("home"), text), std::errc::is_a_directory);
  testsupport::WriteFile(home.path("empty"), "");
  EXPECT_FALSE(MapFile(home.path("empty"), text));
  EXPECT_EQ(text.Text(), "");
}

TEST(DefaultBackendTest, StoresAndReadsTheCommandsCacheFile) {
  testsupport::TempHome home;
  const usererr::Result<file::storage> files = file::FileStorageLocations("");
  ASSERT_TRUE(files.ok());
  protocol::ScriptedTransport noServer;
  protocol::FakeClock clock;
  const Backend backend = DefaultBackend({noServer, clock}, *files);
  auto missing = backend.readCache();
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.error().Message().find("Could not read commands cache."), std::string::npos)
      << missing.error().Message();

  backend.writeCache(R"({"ETag":"t"})");
  const std::string path = files->GetCommandsCacheFilePath();
  if (testsupport::kFileModes) {
    EXPECT_EQ(testsupport::Mode(path), 0600u);
  }
  auto text = backend.readCache();
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(text->Text(), R"({"ETag":"t"})");

  // A mapped copy stays as it was when the file is replaced.
  backend.writeCache(R"({"ETag":"u"})");
  EXPECT_EQ(text->Text(), R"({"ETag":"t"})");
  EXPECT_EQ(backend.readCache()->Text(), R"({"ETag":"u"})");

  auto root = backend.cacheRoot();
  ASSERT_TRUE(root.ok());
  EXPECT_EQ(path.rfind(*root, 0), 0u);
}

}  // namespace
}  // namespace zorv::command::cache
