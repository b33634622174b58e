#include "storage/file/storage.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <cstdio>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <functional>

#include "platform/files.h"
#include "storage/file/file_error.h"
#include "storage/file/io.h"
#include "storage/file/path.h"
#include "support/testing/temp_home.h"
#include "support/testing/trace_capture.h"

namespace zorv::file {
namespace {

using testsupport::Exists;
using testsupport::ReadFile;
using testsupport::TempHome;
using testsupport::WriteFile;

class Storage : public ::testing::Test {
 protected:
  Storage() { use(""); }
  // The locations for a configuration location from now on.
  void use(std::string_view location) {
    usererr::Result<storage> locations = FileStorageLocations(location);
    EXPECT_TRUE(locations.ok()) << location;
    if (locations.ok()) locations_ = std::move(*locations);
  }
  const storage& s() const { return locations_; }
  storage locations_;

  TempHome home_;
};

TEST(FileError, ReasonsAreReadable) {
  const std::pair<std::errc, std::string> cases[] = {
      {std::errc::permission_denied, "Missing permissions"},
      {std::errc::operation_not_permitted, "Missing permissions"},
      {std::errc::no_such_file_or_directory, "File does not exist"},
      {std::errc::is_a_directory, "Encountered error: Is a directory"},
  };
  for (const auto& [code, reason] : cases) {
    EXPECT_EQ(humanReadableReason(std::make_error_code(code)), reason);
  }
  const usererr::Error e = newDeleteFileError("cached session", "/x/session",
                                              std::make_error_code(std::errc::permission_denied));
  EXPECT_EQ(e.Message(), "Could not delete cached session. Reason: Missing permissions. File: " +
                             platform::SystemPathForm("/x/session"));
  EXPECT_EQ(e.ExitCode(), usererr::ExitCode::Error);
  EXPECT_EQ(e.Cause(), nullptr);
  EXPECT_FALSE(e.WithCorrelationID());
}

TEST_F(Storage, ConfigurationFileRoundTripAndItsErrors) {
  const std::string path = s().GetConfigurationFilePath();
  EXPECT_FALSE(s().LoginConfigurationExists().value());
  EXPECT_EQ(s().ReadLoginConfiguration().error().Message(),
            "Could not read configuration. Reason: File does not exist. File: " +
                platform::SystemPathForm(path));

  ASSERT_EQ(s().WriteLoginConfiguration("{}"), std::nullopt);
  EXPECT_TRUE(s().LoginConfigurationExists().value());
  EXPECT_EQ(s().ReadLoginConfiguration().value(), "{}");
  if (testsupport::kFileModes) {
    EXPECT_EQ(testsupport::Mode(path), 0600u);
  }

  std::filesystem::remove(path);
  std::filesystem::create_directory(path);
  EXPECT_FALSE(s().LoginConfigurationExists().value());
  EXPECT_EQ(s().WriteLoginConfiguration("{}")->Message(),
            "Could not write configuration. Reason: Encountered error: Is a directory. File: " +
                platform::SystemPathForm(path));
}

TEST_F(Storage, AConfigurationThatCannotBeExaminedIsAnAccessError) {
  std::filesystem::remove_all(s().configDirectory);
  WriteFile(s().configDirectory, "a file where the folder should be");
  const usererr::Result<bool> exists = s().LoginConfigurationExists();
  ASSERT_FALSE(exists.ok());
  EXPECT_EQ(exists.error().Message(),
            "Could not access configuration. Reason: Encountered error: Not a directory. File: " +
                platform::SystemPathForm(s().GetConfigurationFilePath()));
  EXPECT_EQ(exists.error().ExitCode(), usererr::ExitCode::Error);
}

TEST_F(Storage, MetadataCacheCreatesTheCacheFolderAndOnlyTracesFailures) {
  s().WriteMetadataCache("{\"a\":1}");
  EXPECT_EQ(ReadFile(s().GetCommandsCacheFilePath()), "{\"a\":1}");
  EXPECT_EQ(s().ReadMetadataCache().value(), "{\"a\":1}");
  if (testsupport::kFileModes) {
    EXPECT_EQ(testsupport::Mode(s().GetCommandsCacheFilePath()), 0600u);
  }

  std::filesystem::remove_all(home_.path("cache"));
  WriteFile(home_.path("cache"), "not a folder");
  testsupport::TraceCapture trace;
  s().WriteMetadataCache("{}");
  EXPECT_TRUE(trace.Contains("Warning: Failed to create cache directory: Not a directory\n"));
  EXPECT_EQ(s().ReadMetadataCache().error().Message(),
            "Could not read commands cache. Reason: Encountered error: Not a directory. File: " +
                platform::SystemPathForm(s().GetCommandsCacheFilePath()));
}

#ifndef _WIN32
// POSIX only: a planted symbolic link (Windows lets only privileged users make them).
// The cache written in parts: the file appears only when the content is
// complete; a planted link is replaced, not followed; temporary files of
// killed writes go, one being written stays.
TEST_F(Storage, MetadataCacheInPartsReplacesTheFileOnlyWhenComplete) {
  const auto produce = [](bool complete) {
    return [complete](const std::function<void(std::string_view)>& sink) {
      sink("{\"a\":");
      sink(std::string(3 << 20, ' '));
      sink("1}");
      return complete;
    };
  };
  const std::string path = s().GetCommandsCacheFilePath();
  const std::string victim = home_.path("home/victim");
  WriteFile(victim, "precious");
  std::filesystem::create_directories(s().cacheDirectory);
  ASSERT_EQ(symlink(victim.c_str(), path.c_str()), 0);
  const std::string dir = s().cacheDirectory;
  WriteFile(dir + "/.commands.json.tmp-Killed", "half-written");
  WriteFile(dir + "/.commands.json.tmp-InUse1", "being written");
  const int busy = open((dir + "/.commands.json.tmp-InUse1").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(busy, 0);
  ASSERT_EQ(flock(busy, LOCK_EX), 0);

  testsupport::TraceCapture trace;
  EXPECT_TRUE(s().WriteMetadataCacheInParts(produce(true)));
  close(busy);
  const std::string expected = "{\"a\":" + std::string(3 << 20, ' ') + "1}";
  EXPECT_TRUE(ReadFile(path) == expected);
  EXPECT_FALSE(std::filesystem::is_symlink(path));
  EXPECT_EQ(ReadFile(victim), "precious");
  EXPECT_EQ(testsupport::Mode(path), 0600u);
  EXPECT_TRUE(trace.Contains(path));
  EXPECT_EQ(testsupport::Entries(dir),
            (std::vector<std::string>{".commands.json.tmp-InUse1", "commands.json"}));

  std::filesystem::remove(dir + "/.commands.json.tmp-InUse1");
  WriteFile(path, "old");
  EXPECT_FALSE(s().WriteMetadataCacheInParts(produce(false)));
  EXPECT_EQ(ReadFile(path), "old");
  EXPECT_EQ(testsupport::Entries(dir), std::vector<std::string>{"commands.json"});

  std::filesystem::remove_all(home_.path("cache"));
  WriteFile(home_.path("cache"), "not a folder");
  EXPECT_FALSE(s().WriteMetadataCacheInParts(produce(true)));
  EXPECT_TRUE(trace.Contains("Warning: Failed to create cache directory: Not a directory\n"));
}
#endif

TEST_F(Storage, SessionFileHoldsTheBareIdentifierAndTheTraceOnlyItsPath) {
  testsupport::TraceCapture trace;
  EXPECT_FALSE(s().HasCachedSession());
  ASSERT_EQ(s().WriteCachedSession("secret-session-id"), std::nullopt);
  const std::string path = s().GetSessionCacheFilePath();
  EXPECT_EQ(path, s().cacheDirectory + "/session");
  EXPECT_EQ(ReadFile(path), "secret-session-id");
  if (testsupport::kFileModes) {
    EXPECT_EQ(testsupport::Mode(path), 0600u);
  }
  EXPECT_TRUE(s().HasCachedSession());
  EXPECT_EQ(s().ReadCachedSession().value(), "secret-session-id");

  ASSERT_EQ(s().RemoveCachedSession(), std::nullopt);
  EXPECT_FALSE(Exists(path));
  EXPECT_FALSE(s().HasCachedSession());
  EXPECT_EQ(s().RemoveCachedSession()->Message(),
            "Could not delete cached session. Reason: File does not exist. File: " +
                platform::SystemPathForm(path));
  EXPECT_TRUE(trace.Contains("Saving session to " + path + "\n"));
  EXPECT_TRUE(trace.Contains("Removing session from " + path + "\n"));
  EXPECT_FALSE(trace.Contains("secret-session-id"));
}

#ifndef _WIN32
// POSIX only: a symbolic link that loops.
TEST_F(Storage, ASessionFileThatCannotBeExaminedCountsAsPresent) {
  std::filesystem::create_directories(s().cacheDirectory);
  ASSERT_EQ(symlink("session", s().GetSessionCacheFilePath().c_str()), 0);  // a loop
  EXPECT_TRUE(s().HasCachedSession());
  EXPECT_TRUE(s().ReadCachedSession().error().Message().starts_with(
      "Could not read cached session. Reason: Encountered error: "));
}
#endif

TEST_F(Storage, NoSessionFileCanExistBelowACacheRootThatIsAFile) {
  WriteFile(home_.path("cache/Ostrel/zorv"), "a file where the cache root should be");
  EXPECT_FALSE(s().HasCachedSession());
  EXPECT_EQ(s().WriteCachedSession("x")->Message(),
            "Could not create directory for configurations");
}

#ifndef _WIN32
// POSIX only: symbolic links (Windows lets only privileged users make them).
// A link planted where a cache file goes must not redirect the write: the
// file replaces the link, and what the link pointed at stays as it was.
TEST_F(Storage, CacheFilesReplaceAPlantedLinkInsteadOfFollowingIt) {
  const std::string root = *GetRootDirectoryOfCliCacheFiles();
  const struct {
    std::string path;
    std::function<void()> write;
    std::string content;
  } cases[] = {
      {s().GetCommandsCacheFilePath(), [this] { s().WriteMetadataCache("{}"); }, "{}"},
      {s().GetSessionCacheFilePath(),
       [this] { ASSERT_EQ(s().WriteCachedSession("sid"), std::nullopt); }, "sid"},
      {root + "/cachedirhealthcheck", [] { EXPECT_TRUE(IsCacheDirHealthy()); },
       "cachedirhealthcheck"},
  };
  const std::string victim = home_.path("home/victim");
  for (const auto& c : cases) {
    WriteFile(victim, "precious");
    std::filesystem::create_directories(std::filesystem::path(c.path).parent_path());
    ASSERT_EQ(symlink(victim.c_str(), c.path.c_str()), 0);
    c.write();
    EXPECT_EQ(ReadFile(victim), "precious") << c.path;
    EXPECT_FALSE(std::filesystem::is_symlink(c.path)) << c.path;
    EXPECT_EQ(ReadFile(c.path), c.content);
  }
}
#endif

#ifndef _WIN32
// POSIX only: hard links and inode numbers.
TEST_F(Storage, TheHealthMarkerIsRewrittenInPlaceButNeverThroughALink) {
  const std::string marker = *GetRootDirectoryOfCliCacheFiles() + "/cachedirhealthcheck";
  const std::string victim = home_.path("home/victim");
  WriteFile(victim, "precious");
  std::filesystem::create_directories(std::filesystem::path(marker).parent_path());
  ASSERT_EQ(link(victim.c_str(), marker.c_str()), 0);  // a hard link this time
  EXPECT_TRUE(IsCacheDirHealthy());
  EXPECT_EQ(ReadFile(victim), "precious");
  EXPECT_EQ(ReadFile(marker), "cachedirhealthcheck");

  WriteFile(marker, "an older, longer marker text");
  struct stat before {};
  ASSERT_EQ(stat(marker.c_str(), &before), 0);
  EXPECT_TRUE(IsCacheDirHealthy());
  struct stat after {};
  ASSERT_EQ(stat(marker.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);  // the same file, written over
  EXPECT_EQ(ReadFile(marker), "cachedirhealthcheck");
}
#endif

#ifndef _WIN32
// POSIX only: the permission mask and file modes.
TEST_F(Storage, TheCacheFolderIsPrivateWhateverTheMask) {
  for (const mode_t mask : {0000, 0022, 0277}) {
    std::filesystem::remove_all(s().cacheDirectory);
    const mode_t before = umask(mask);
    const usererr::MaybeError e = s().WriteCachedSession("sid");
    umask(before);
    ASSERT_EQ(e, std::nullopt) << mask;
    EXPECT_EQ(testsupport::Mode(s().cacheDirectory), 0700u) << mask;
  }
}
#endif

TEST_F(Storage, TemporarySessionFilesOfKilledRunsAreRemoved) {
  const std::string dir = s().cacheDirectory;
  WriteFile(dir + "/.session.tmp-AbC123", "half-written secret");
  WriteFile(dir + "/.session.tmp-InUse1", "being written");
  WriteFile(dir + "/.commands.json.tmp-Other1", "not a session");
#ifdef _WIN32
  // Held open without delete sharing (as the C runtime opens files), as a
  // run that is writing it holds it there.
  FILE* busy = std::fopen((dir + "/.session.tmp-InUse1").c_str(), "rb");
  ASSERT_NE(busy, nullptr);
#else
  const int busy = open((dir + "/.session.tmp-InUse1").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(busy, 0);
  ASSERT_EQ(flock(busy, LOCK_EX), 0);  // as a run that is writing it holds it
#endif
  ASSERT_EQ(s().WriteCachedSession("sid"), std::nullopt);
  s().RemoveStaleSessionWrites();
#ifdef _WIN32
  std::fclose(busy);
#else
  close(busy);
#endif
  EXPECT_EQ(
      testsupport::Entries(dir),
      (std::vector<std::string>{".commands.json.tmp-Other1", ".session.tmp-InUse1", "session"}));
}

#ifndef _WIN32
// POSIX only: named pipes, /dev/zero and sparse files by truncate.
TEST_F(Storage, AConfigurationThatIsNoSmallRegularFileIsRefusedWithoutWaiting) {
  const std::string fifo = home_.path("pipe.json");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Sparse: as large as the limit allows plus one byte, without using the disk.
  const std::string huge = home_.path("huge.json");
  WriteFile(huge, "");
  ASSERT_EQ(truncate(huge.c_str(), static_cast<off_t>(kMaxConfigurationFileBytes + 1)), 0);
  struct Case {
    std::string path;
    std::string reason;
  } cases[] = {
      {"/dev/zero", "Encountered error: Invalid argument"},
      {"/dev/urandom", "Encountered error: Invalid argument"},
      {fifo, "Encountered error: Invalid argument"},
      {huge, "Encountered error: File too large"},
  };
  for (const Case& c : cases) {
    use(c.path);
    const usererr::Result<std::string> read = s().ReadLoginConfiguration();
    ASSERT_FALSE(read.ok()) << c.path;
    EXPECT_EQ(read.error().Message(),
              "Could not read configuration. Reason: " + c.reason + ". File: " + c.path);
    EXPECT_EQ(read.error().ExitCode(), usererr::ExitCode::Error);
  }
  // A file at the limit is read whole.
  ASSERT_EQ(truncate(huge.c_str(), static_cast<off_t>(kMaxConfigurationFileBytes)), 0);
  use(huge);
  EXPECT_EQ(s().ReadLoginConfiguration().value().size(), kMaxConfigurationFileBytes);
}
#endif

#ifndef _WIN32
// POSIX only: folders of other users (chown, sticky bit) and symbolic links.
TEST_F(Storage, TheSessionGoesIntoNoCacheFolderOfAnotherUser) {
  const std::string dir = s().cacheDirectory;
  ASSERT_EQ(MakeDirectories(Dir(dir)), std::error_code{});
  // A folder that another user owns: a shared one behind a link, or, where
  // this process may give folders away, one given to nobody.
  const std::string shared = home_.path("shared");
  ASSERT_EQ(mkdir(shared.c_str(), 0777), 0);
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  if (geteuid() == 0) {
    ASSERT_EQ(chown(shared.c_str(), 65534, 65534), 0);
  } else {
    ASSERT_EQ(rmdir(shared.c_str()), 0);
    ASSERT_EQ(symlink("/tmp", shared.c_str()), 0);
  }
  ASSERT_EQ(symlink(shared.c_str(), dir.c_str()), 0);
  const usererr::MaybeError e = s().WriteCachedSession("sid");
  ASSERT_TRUE(e.has_value());
  EXPECT_EQ(e->Message(), "Could not write cached session. Reason: Missing permissions. File: " +
                              s().GetSessionCacheFilePath());
  EXPECT_FALSE(Exists(shared + "/session"));
}
#endif

TEST_F(Storage, RemoveAutocompleteFolderRemovesItWithItsContent) {
  EXPECT_EQ(s().RemoveAutocompleteFolder(), std::nullopt);  // nothing there
  WriteFile(s().configDirectory + "/autocomplete/bash/script", "x");
  EXPECT_EQ(s().RemoveAutocompleteFolder(), std::nullopt);
  EXPECT_FALSE(Exists(s().configDirectory + "/autocomplete"));
  EXPECT_TRUE(Exists(s().configDirectory));
}

}  // namespace
}  // namespace zorv::file
