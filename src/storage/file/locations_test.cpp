#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/environment.h"
#include "storage/file/path.h"
#include "storage/file/storage.h"
#include "support/testing/temp_home.h"
#include "support/testing/trace_capture.h"

namespace zorv::file {
namespace {

using testsupport::Exists;
using testsupport::TempHome;
using testsupport::WriteFile;

class Locations : public ::testing::Test {
 protected:
  Locations() {
    char buffer[4096];
    previousDir_ = getcwd(buffer, sizeof buffer);
    EXPECT_EQ(chdir(home_.path("home").c_str()), 0);
  }
  ~Locations() override { EXPECT_EQ(chdir(previousDir_.c_str()), 0); }
  // The locations for a configuration location, which must be had.
  static storage locationsOf(std::string_view location) {
    usererr::Result<storage> s = FileStorageLocations(location);
    EXPECT_TRUE(s.ok()) << location << ": " << (s.ok() ? "" : s.error().Message());
    return s.ok() ? *s : storage{};
  }
  std::string configRoot() const { return home_.path("config/Ostrel/zorv"); }
  std::string cacheRoot() const { return home_.path("cache/Ostrel/zorv"); }

  TempHome home_;
  std::string previousDir_;
};

TEST(HashOfPath, IsTheFirstHalfOfTheSha256DigestInHex) {
  EXPECT_EQ(HashOfPath("abc"), "ba7816bf8f01cfea414140de5dae2223");
}

TEST_F(Locations, DefaultLocationUsesTheXdgFoldersAndCreatesOnlyTheConfigFolder) {
  testsupport::TraceCapture trace;
  const storage s = locationsOf("");
  EXPECT_EQ(s.configDirectory, configRoot());
  EXPECT_EQ(s.configFileName, "config.json");
  EXPECT_EQ(s.commandsFileName, "commands.json");
  EXPECT_EQ(s.GetConfigurationFilePath(), configRoot() + "/config.json");
  EXPECT_EQ(s.GetHashOfConfigFolderPath(), HashOfPath(configRoot() + "/config.json"));
  EXPECT_EQ(s.cacheDirectory, cacheRoot() + "/" + s.GetHashOfConfigFolderPath());
  EXPECT_EQ(s.GetCommandsCacheFilePath(), s.cacheDirectory + "/commands.json");
  EXPECT_TRUE(IsFileOrDirectory(configRoot()).isDirectory);
  EXPECT_FALSE(Exists(home_.path("cache")));
  EXPECT_TRUE(trace.Contains("Config file path was set to " + configRoot() + "/config.json\n"));
  EXPECT_EQ(GetRootDirectoryOfCliCacheFiles().value(), cacheRoot());
}

#ifndef _WIN32
// POSIX only: the XDG folders and HOME (Windows has its application data folders).
TEST_F(Locations, WithoutXdgVariablesTheHomeFoldersAreUsed) {
  platform::UnsetEnvironment("XDG_CACHE_HOME");
  platform::SetEnvironment("XDG_CONFIG_HOME", "relative/is/ignored");
  EXPECT_EQ(locationsOf("").configDirectory, home_.path("home/.config/Ostrel/zorv"));
  EXPECT_EQ(GetRootDirectoryOfCliCacheFiles().value(), home_.path("home/.cache/Ostrel/zorv"));
}
#endif

#ifndef _WIN32
// POSIX only: the XDG folders and HOME (Windows has its application data folders).
TEST_F(Locations, UnnamedUserFoldersAreErrors) {
  platform::UnsetEnvironment("XDG_CACHE_HOME");
  platform::UnsetEnvironment("HOME");
  // Even with a location given, the default configuration folder must be known.
  platform::UnsetEnvironment("XDG_CONFIG_HOME");
  auto withLocation = FileStorageLocations(home_.path("mine.json"));
  ASSERT_FALSE(withLocation.ok());
  EXPECT_EQ(withLocation.error().Message(), "Could not retrieve config directory");
  EXPECT_EQ(withLocation.error().ExitCode(), usererr::ExitCode::Error);

  platform::SetEnvironment("XDG_CONFIG_HOME", home_.path("config").c_str());
  auto noCache = FileStorageLocations("");
  ASSERT_FALSE(noCache.ok());
  EXPECT_EQ(noCache.error().Message(), "Could not retrieve cache directory");
  EXPECT_EQ(GetRootDirectoryOfCliCacheFiles().error().Message(),
            "Could not retrieve cache directory");
  EXPECT_FALSE(IsCacheDirHealthy());
}
#endif

TEST_F(Locations, GivenLocationsNameTheFolderAndTheFile) {
  WriteFile(home_.path("home/existing/file.json"), "{}");
  struct Case {
    std::string location, directory, fileName;
  };
  const std::string h = home_.path("home");
  const Case cases[] = {
      {h + "/existing", h + "/existing", "config.json"},
      {h + "/existing//", h + "/existing", "config.json"},
      {h + "/existing/file.json", h + "/existing", "file.json"},
      {h + "/new/sub/my.json", h + "/new/sub", "my.json"},
      {h + "/newfolder/", h + "/newfolder", "config.json"},
      {h + "/./other", h, "other"},  // a folder that does not exist yet names a file
      {"relative.json", ".", "relative.json"},
      {"rel/dir/", "rel/dir", "config.json"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.location);
    const storage s = locationsOf(c.location);
    EXPECT_EQ(s.configDirectory, c.directory);
    EXPECT_EQ(s.configFileName, c.fileName);
    EXPECT_TRUE(IsFileOrDirectory(c.directory).isDirectory);
    EXPECT_EQ(s.GetHashOfConfigFolderPath(), HashOfPath(*Abs(c.directory + "/" + c.fileName)));
  }
}

TEST_F(Locations, AFileGivenWhereAFolderIsRequiredFailsWithExitCode2) {
  WriteFile(home_.path("home/file.json"), "{}");
  const std::string location = home_.path("home/file.json") + "/";
  usererr::Result<std::string> dir = GetDirectoryForCliConfigFiles(location);
  ASSERT_FALSE(dir.ok());
  EXPECT_EQ(dir.error().ExitCode(), usererr::ExitCode::Failed);
  EXPECT_EQ(dir.error().Message(),
            "The given configuration should be a directory, but it is a file: " + location);
  EXPECT_EQ(FileStorageLocations(location).error().ExitCode(), usererr::ExitCode::Failed);
  // This run's locations are fixed only by a location that can be had.
  const storage before = CliFilesStorage();
  EXPECT_EQ(SetFileStorageLocations(location)->ExitCode(), usererr::ExitCode::Failed);
  EXPECT_EQ(CliFilesStorage().configDirectory, before.configDirectory);
  EXPECT_EQ(CliFilesStorage().GetHashOfConfigFolderPath(), before.GetHashOfConfigFolderPath());
  ASSERT_EQ(SetFileStorageLocations(home_.path("home/a.json")), std::nullopt);
  EXPECT_EQ(CliFilesStorage().GetConfigurationFilePath(), home_.path("home/a.json"));
  EXPECT_EQ(CliFilesStorage().cacheDirectory, locationsOf("a.json").cacheDirectory);
}

TEST_F(Locations, AFolderThatCannotBeCreatedIsAnError) {
  WriteFile(home_.path("home/file.json"), "{}");
  auto error = FileStorageLocations(home_.path("home/file.json/sub/config.json"));
  ASSERT_FALSE(error.ok());
  EXPECT_EQ(error.error().Message(), "Could not create directory for configurations");
  EXPECT_EQ(error.error().ExitCode(), usererr::ExitCode::Error);
}

TEST_F(Locations, CacheFoldersAreOnePerConfigurationFile) {
  const auto hashFor = [](const std::string& location) {
    return locationsOf(location).GetHashOfConfigFolderPath();
  };
  const std::string a = hashFor(home_.path("home/a.json"));
  EXPECT_NE(a, hashFor(home_.path("home/b.json")));
  EXPECT_EQ(a, hashFor("a.json"));
  EXPECT_EQ(a, hashFor("../home/./a.json"));
  EXPECT_EQ(hashFor(home_.path("home")), hashFor(home_.path("home/config.json")));
}

TEST_F(Locations, CacheHealthWritesTheMarkerIntoTheCacheRoot) {
  EXPECT_TRUE(IsCacheDirHealthy());
  EXPECT_EQ(testsupport::ReadFile(cacheRoot() + "/cachedirhealthcheck"), "cachedirhealthcheck");
  if (testsupport::kFileModes) {
    EXPECT_EQ(testsupport::Mode(cacheRoot() + "/cachedirhealthcheck"), 0600u);
  }
  EXPECT_TRUE(IsCacheDirHealthy());  // replaces the marker

  WriteFile(home_.path("blocked"), "");
  platform::SetEnvironment("XDG_CACHE_HOME", home_.path("blocked").c_str());
  platform::SetEnvironment("LOCALAPPDATA", home_.path("blocked").c_str());  // Windows' cache
  EXPECT_FALSE(IsCacheDirHealthy());
}

}  // namespace
}  // namespace zorv::file
