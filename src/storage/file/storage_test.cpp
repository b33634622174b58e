#include "storage/file/storage.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "storage/file/file_error.h"
#include "storage/file/temp_home_for_test.h"
#include "storage/file/trace_capture_for_test.h"

namespace zorv::file {
namespace {

using testing::Exists;
using testing::ReadFile;
using testing::TempHome;
using testing::WriteFile;

class Storage : public ::testing::Test {
 protected:
  Storage() {
    ResetFileStorageLocationsForTest();
    EXPECT_EQ(SetFileStorageLocations(""), std::nullopt);
  }
  ~Storage() override { ResetFileStorageLocationsForTest(); }
  const storage& s() const { return CliFilesStorage(); }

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
  EXPECT_EQ(e.Message(),
            "Could not delete cached session. Reason: Missing permissions. File: /x/session");
  EXPECT_EQ(e.ExitCode(), 1);
  EXPECT_EQ(e.Cause(), nullptr);
  EXPECT_FALSE(e.WithCorrelationID());
}

TEST_F(Storage, ConfigurationFileRoundTripAndItsErrors) {
  const std::string path = s().GetConfigurationFilePath();
  EXPECT_FALSE(s().LoginConfigurationExists().value());
  EXPECT_EQ(s().ReadLoginConfiguration().error().Message(),
            "Could not read configuration. Reason: File does not exist. File: " + path);

  ASSERT_EQ(s().WriteLoginConfiguration("{}"), std::nullopt);
  EXPECT_TRUE(s().LoginConfigurationExists().value());
  EXPECT_EQ(s().ReadLoginConfiguration().value(), "{}");
  EXPECT_EQ(testing::Mode(path), 0600u);

  std::filesystem::remove(path);
  std::filesystem::create_directory(path);
  EXPECT_FALSE(s().LoginConfigurationExists().value());
  EXPECT_EQ(
      s().WriteLoginConfiguration("{}")->Message(),
      "Could not write configuration. Reason: Encountered error: Is a directory. File: " + path);
}

TEST_F(Storage, AConfigurationThatCannotBeExaminedIsAnAccessError) {
  std::filesystem::remove_all(s().configDirectory);
  WriteFile(s().configDirectory, "a file where the folder should be");
  const usererr::Result<bool> exists = s().LoginConfigurationExists();
  ASSERT_FALSE(exists.ok());
  EXPECT_EQ(exists.error().Message(),
            "Could not access configuration. Reason: Encountered error: Not a directory. File: " +
                s().GetConfigurationFilePath());
  EXPECT_EQ(exists.error().ExitCode(), 1);
}

TEST_F(Storage, MetadataCacheCreatesTheCacheFolderAndOnlyTracesFailures) {
  s().WriteMetadataCache("{\"a\":1}");
  EXPECT_EQ(ReadFile(s().GetCommandsCacheFilePath()), "{\"a\":1}");
  EXPECT_EQ(s().ReadMetadataCache().value(), "{\"a\":1}");
  EXPECT_EQ(testing::Mode(s().GetCommandsCacheFilePath()), 0600u);

  std::filesystem::remove_all(home_.path("cache"));
  WriteFile(home_.path("cache"), "not a folder");
  testing::TraceCapture trace;
  s().WriteMetadataCache("{}");
  EXPECT_TRUE(trace.Contains("Warning: Failed to create cache directory: Not a directory\n"));
  EXPECT_EQ(s().ReadMetadataCache().error().Message(),
            "Could not read commands cache. Reason: Encountered error: Not a directory. File: " +
                s().GetCommandsCacheFilePath());
}

TEST_F(Storage, SessionFileHoldsTheBareIdentifierAndTheTraceOnlyItsPath) {
  testing::TraceCapture trace;
  EXPECT_FALSE(s().HasCachedSession());
  ASSERT_EQ(s().WriteCachedSession("secret-session-id"), std::nullopt);
  const std::string path = s().GetSessionCacheFilePath();
  EXPECT_EQ(path, s().cacheDirectory + "/session");
  EXPECT_EQ(ReadFile(path), "secret-session-id");
  EXPECT_EQ(testing::Mode(path), 0600u);
  EXPECT_TRUE(s().HasCachedSession());
  EXPECT_EQ(s().ReadCachedSession().value(), "secret-session-id");

  ASSERT_EQ(s().RemoveCachedSession(), std::nullopt);
  EXPECT_FALSE(Exists(path));
  EXPECT_FALSE(s().HasCachedSession());
  EXPECT_EQ(s().RemoveCachedSession()->Message(),
            "Could not delete cached session. Reason: File does not exist. File: " + path);
  EXPECT_TRUE(trace.Contains("Saving session to " + path + "\n"));
  EXPECT_TRUE(trace.Contains("Removing session from " + path + "\n"));
  EXPECT_FALSE(trace.Contains("secret-session-id"));
}

TEST_F(Storage, ASessionFileThatCannotBeExaminedCountsAsPresent) {
  std::filesystem::create_directories(s().cacheDirectory);
  ASSERT_EQ(symlink("session", s().GetSessionCacheFilePath().c_str()), 0);  // a loop
  EXPECT_TRUE(s().HasCachedSession());
  EXPECT_TRUE(s().ReadCachedSession().error().Message().starts_with(
      "Could not read cached session. Reason: Encountered error: "));
}

TEST_F(Storage, NoSessionFileCanExistBelowACacheRootThatIsAFile) {
  WriteFile(home_.path("cache/Ostrel/zorv"), "a file where the cache root should be");
  EXPECT_FALSE(s().HasCachedSession());
  EXPECT_EQ(s().WriteCachedSession("x")->Message(),
            "Could not create directory for configurations");
}

TEST_F(Storage, RemoveAutocompleteFolderRemovesItWithItsContent) {
  EXPECT_EQ(s().RemoveAutocompleteFolder(), std::nullopt);  // nothing there
  WriteFile(s().configDirectory + "/autocomplete/bash/script", "x");
  EXPECT_EQ(s().RemoveAutocompleteFolder(), std::nullopt);
  EXPECT_FALSE(Exists(s().configDirectory + "/autocomplete"));
  EXPECT_TRUE(Exists(s().configDirectory));
}

}  // namespace
}  // namespace zorv::file
