#include "storage/configuration/session_storage.h"

#include <gtest/gtest.h>

#include "platform/files.h"
#include "storage/configuration/fixture_for_test.h"
#include "support/testing/trace_capture.h"

namespace zorv::configuration {
namespace {

using testsupport::Exists;
using testsupport::ReadFile;
using testsupport::TraceCapture;
using testsupport::WriteFile;

TEST(HostNameOf, TakesTheHostOfAUrl) {
  const std::pair<std::string, std::string> cases[] = {
      {"https://cli.zorv.example", "cli.zorv.example"},
      {"https://user:pw@Host.example:8443/path?q#f", "Host.example"},
      {"https://[::1]:8443/", "::1"},
      {"http://127.0.0.1:9/x", "127.0.0.1"},
      {"no scheme", ""},
  };
  for (const auto& [url, host] : cases) EXPECT_EQ(HostNameOf(url), host) << url;
}

class SessionStorage : public testing::ConfigurationTest {
 protected:
  // Loads the configuration with the given value of login.securestore.
  void load(const std::string& secureStore) {
    ASSERT_EQ(loadConfiguration(), std::nullopt);
    ASSERT_TRUE(readWriter().ChangeSetting(settings::LoginSecureStore, secureStore).ok());
    ASSERT_EQ(readWriter().Save(), std::nullopt);
  }
  std::pair<std::string, std::string> entry() const {
    return {"cli.zorv.example:session", storage().GetHashOfConfigFolderPath()};
  }
};

TEST_F(SessionStorage, AWorkingStoreHoldsTheSessionAndNoSessionFileIsLeftBehind) {
  load("true");
  WriteFile(sessionPath(), "stale file session");
  TraceCapture trace;
  saveSession("sid-123");
  EXPECT_EQ(store_->secrets.at(entry()), "sid-123");
  EXPECT_FALSE(Exists(sessionPath()));
  EXPECT_EQ(reloadedSession(), "sid-123");
  EXPECT_TRUE(trace.Contains("Added session ID to secure storage for session key '" +
                             entry().second + "'.\n"));
  EXPECT_TRUE(trace.Contains("Loaded session ID from secure storage for session key '" +
                             entry().second + "'.\n"));

  WriteFile(sessionPath(), "stale file session");
  saveSession("");  // logout
  EXPECT_FALSE(Exists(sessionPath()));
  EXPECT_FALSE(store_->secrets.contains(entry()));
  EXPECT_TRUE(trace.Contains("Removed session ID from secure storage for session key '" +
                             entry().second + "'.\n"));
  // Nothing left to remove: no error. (A save that leaves the session as it
  // was loaded does not touch the store at all.)
  ASSERT_EQ(saveOrDeleteSessionID(storage(), reader().IsSecureSessionStorageEnabled(), ""),
            std::nullopt);
  EXPECT_TRUE(trace.Contains("Session ID not found in secure storage for session key '" +
                             entry().second + "'.\n"));
  EXPECT_TRUE(trace.Contains("Removing session from " + sessionPath() + "\n"));
  EXPECT_FALSE(trace.Contains("sid-123"));
}

// The program removes the session file whenever the store takes or forgets a
// session, so a file beside a missing entry holds what the store refused.
TEST_F(SessionStorage, AMissingEntryMeansNotLoggedInUnlessASessionFileIsLeft) {
  load("true");
  EXPECT_EQ(reloadedSession(), "");
  WriteFile(sessionPath(), "file session");
  EXPECT_EQ(reloadedSession(), "file session");
  EXPECT_TRUE(Exists(sessionPath()));
}

TEST_F(SessionStorage, WithTheStoreDisabledTheFileHoldsTheSessionAndTheStoreIsNotUsed) {
  load("false");
  store_->secrets[entry()] = "old store session";
  store_->calls = 0;
  TraceCapture trace;
  saveSession("sid-file");
  EXPECT_EQ(ReadFile(sessionPath()), "sid-file");
  if (testsupport::kFileModes) {
    EXPECT_EQ(testsupport::Mode(sessionPath()), 0600u);
  }
  EXPECT_EQ(reloadedSession(), "sid-file");
  saveSession("");
  EXPECT_FALSE(Exists(sessionPath()));
  saveSession("");  // no file, nothing to do
  EXPECT_EQ(store_->calls, 0);
  EXPECT_EQ(store_->secrets.at(entry()), "old store session");
  EXPECT_TRUE(
      trace.Contains("Secure storage for login session is disabled, using file system instead.\n"));
  EXPECT_FALSE(trace.Contains("sid-file"));
}

TEST_F(SessionStorage, AFailingStoreFallsBackToTheFile) {
  load("true");
  store_->failAll = true;
  TraceCapture trace;
  saveSession("sid-fallback");
  EXPECT_EQ(ReadFile(sessionPath()), "sid-fallback");
  EXPECT_EQ(reloadedSession(), "sid-fallback");
  EXPECT_TRUE(
      trace.Contains("Secure storage implementation not available, using file system instead.\n"));
  saveSession("");
  EXPECT_FALSE(Exists(sessionPath()));
}

// A store that works but refuses one session (for its size): the session
// is the file's from then on, not lost and not replaced by an older one the
// store still holds, until the logout removes it.
TEST_F(SessionStorage, ASecretTheStoreRefusesGoesToTheFile) {
  load("true");
  saveSession("sid-earlier");
  store_->maxSecretSize = 16;
  TraceCapture trace;
  saveSession(std::string(100, 'x'));
  EXPECT_FALSE(store_->secrets.contains(entry()));
  EXPECT_EQ(ReadFile(sessionPath()), std::string(100, 'x'));
  EXPECT_TRUE(
      trace.Contains("Secure storage implementation not available, using file system instead.\n"));
  EXPECT_EQ(reloadedSession(), std::string(100, 'x'));
  EXPECT_EQ(reloadedSession(), std::string(100, 'x'));
  EXPECT_FALSE(trace.Contains(std::string(100, 'x')));

  saveSession("");  // logout
  EXPECT_FALSE(Exists(sessionPath()));
  EXPECT_EQ(reloadedSession(), "");
}

TEST_F(SessionStorage, ANewConfigurationRemovesAStaleStoredSession) {
  store_->secrets[entry()] = "left over";
  ASSERT_EQ(loadConfiguration(), std::nullopt);
  EXPECT_EQ(reader().SessionID(), "");
  EXPECT_FALSE(store_->secrets.contains(entry()));
}

TEST_F(SessionStorage, AnUnusableCacheFolderDoesNotStopARunWithoutSession) {
  store_->failAll = true;
  WriteFile(home_.path("cache"), "a file where the cache folder should be");
  ASSERT_EQ(loadConfiguration(), std::nullopt);
  EXPECT_EQ(reader().SessionID(), "");
  // Storing a session needs the folder, though.
  readWriter().SetSessionID("sid");
  EXPECT_EQ(readWriter().Save()->Message(), "Could not create directory for configurations");
}

TEST_F(SessionStorage, EachConfigurationFileHasItsOwnSession) {
  const auto useConfig = [this](const std::string& name) {
    usererr::Result<file::storage> files = file::FileStorageLocations(home_.path("home/" + name));
    ASSERT_TRUE(files.ok());
    files_ = std::move(*files);
  };
  useConfig("a.json");
  load("true");
  saveSession("session-a");
  useConfig("b.json");
  load("true");
  saveSession("session-b");
  EXPECT_EQ(store_->secrets.size(), 2u);
  useConfig("a.json");
  EXPECT_EQ(reloadedSession(), "session-a");
  useConfig("b.json");
  EXPECT_EQ(reloadedSession(), "session-b");
}

TEST_F(SessionStorage, AnUnreadableSessionFileStopsOnlyWhatNeedsTheSession) {
  load("false");
  std::filesystem::create_directories(sessionPath());
  ASSERT_EQ(loadConfiguration(), std::nullopt);
  const usererr::MaybeError e = LoadSessionID(reader());
  ASSERT_TRUE(e.has_value());
  EXPECT_EQ(e->Message(),
            "Could not read cached session. Reason: Encountered error: Is a directory. File: " +
                platform::SystemPathForm(sessionPath()));
  EXPECT_EQ(reader().SessionID(), "");
  EXPECT_EQ(LoadSessionID(reader())->Message(), e->Message());  // the same answer again
}

TEST_F(SessionStorage, TheStoreIsAskedOnlyWhenTheSessionIsNeeded) {
  load("true");
  saveSession("sid-lazy");
  store_->calls = 0;
  ASSERT_EQ(loadConfiguration(), std::nullopt);
  readWriter().SetUserName("changed");
  ASSERT_EQ(readWriter().Save(), std::nullopt);  // the session is left where it is
  EXPECT_EQ(store_->calls, 0);
  EXPECT_EQ(reader().SessionID(), "sid-lazy");
  EXPECT_EQ(reader().SessionID(), "sid-lazy");
  EXPECT_EQ(LoadSessionID(reader()), std::nullopt);
  EXPECT_EQ(store_->calls, 1);
}

TEST_F(SessionStorage, ChangingWhereSessionsAreKeptMovesTheUnreadSession) {
  load("false");
  saveSession("sid-moving");
  ASSERT_EQ(loadConfiguration(), std::nullopt);
  ASSERT_TRUE(readWriter().ChangeSetting(settings::LoginSecureStore, "true").ok());
  ASSERT_EQ(readWriter().Save(), std::nullopt);
  EXPECT_EQ(store_->secrets.at(entry()), "sid-moving");
  EXPECT_FALSE(Exists(sessionPath()));
  EXPECT_EQ(reloadedSession(), "sid-moving");
}

TEST_F(SessionStorage, AFailedSessionSaveLeavesTheConfigurationFileAlone) {
  load("false");
  const std::string before = configText();
  std::filesystem::create_directories(sessionPath());  // the session file cannot be written
  readWriter().SetUserName("changed");
  readWriter().SetSessionID("sid");
  const usererr::MaybeError e = readWriter().Save();
  ASSERT_TRUE(e.has_value());
  EXPECT_TRUE(e->Message().starts_with("Could not write cached session.")) << e->Message();
  EXPECT_EQ(configText(), before);
}

}  // namespace
}  // namespace zorv::configuration
