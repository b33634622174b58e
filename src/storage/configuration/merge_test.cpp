#include "storage/configuration/merge.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <cstdio>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <functional>

#include "storage/configuration/file_format.h"
#include "storage/configuration/fixture_for_test.h"
#include "storage/configuration/session_storage.h"
#include "storage/file/io.h"
#include "storage/file/lock.h"
#include "storage/file/path.h"

namespace zorv::configuration {
namespace {

using Settings = std::map<std::string, std::string>;

ConfigurationFile withSettings(Settings settings) {
  ConfigurationFile f;
  f.SERVERURL = "https://server";
  f.SETTINGS = std::move(settings);
  return f;
}

TEST(MergeConfiguration, EachRunKeepsTheChangesOfTheOther) {
  const Settings loaded{{"format", "default"}, {"theme", "default"}};
  struct Case {
    const char* name;
    Settings mine;
    Settings disk;
    Settings merged;
  } cases[] = {
      {"different settings",
       {{"format", "json"}, {"theme", "default"}},
       {{"format", "default"}, {"theme", "none"}},
       {{"format", "json"}, {"theme", "none"}}},
      {"the same setting: this run's value is the last",
       {{"format", "json"}, {"theme", "default"}},
       {{"format", "text"}, {"theme", "default"}},
       {{"format", "json"}, {"theme", "default"}}},
      {"a reset is a change",
       {{"format", "default"}, {"theme", "default"}},
       {{"format", "json"}, {"theme", "default"}},
       {{"format", "json"}, {"theme", "default"}}},
      {"a filled-in default does not replace a saved value",
       {{"format", "default"}, {"theme", "default"}, {"verbose", "default"}},
       {{"format", "default"}, {"theme", "default"}, {"verbose", "true"}},
       {{"format", "default"}, {"theme", "default"}, {"verbose", "true"}}},
      {"entries of other tools stay",
       {{"format", "json"}, {"theme", "default"}},
       {{"format", "default"}, {"theme", "default"}, {"other.tool", "x"}},
       {{"format", "json"}, {"theme", "default"}, {"other.tool", "x"}}},
  };
  for (const Case& c : cases) {
    const ConfigurationFile merged =
        MergeConfiguration(withSettings(loaded), withSettings(c.mine), withSettings(c.disk));
    EXPECT_EQ(merged.SETTINGS, c.merged) << c.name;
  }

  // A reset of a value that another run changed meanwhile stores "default".
  ConfigurationFile reset = withSettings({{"format", "default"}, {"theme", "default"}});
  const ConfigurationFile merged =
      MergeConfiguration(withSettings({{"format", "json"}, {"theme", "default"}}), reset,
                         withSettings({{"format", "text"}, {"theme", "none"}}));
  EXPECT_EQ(merged.SETTINGS, (Settings{{"format", "default"}, {"theme", "none"}}));
}

TEST(MergeConfiguration, FieldsComeFromTheRunThatChangedThem) {
  ConfigurationFile base = withSettings({});
  ConfigurationFile mine = base;
  ConfigurationFile disk = base;
  mine.USERNAME = "alice";  // a login in this run
  mine.TARGETHIERARCHY = std::vector<TargetHierarchyItem>{{"globalaccount", "ga", "1", "GA", {}}};
  mine.TRUSTEDURLS = std::vector<std::string>{"https://a"};
  disk.SERVERURL = "https://other";  // saved by another run meanwhile
  disk.FAVORITES = std::vector<Favorites>{{"https://server", std::vector<std::string>{"g"}}};
  disk.TRUSTEDURLS = std::vector<std::string>{"https://b"};
  disk.VERSION = "2.0.0";
  mine.VERSION = "2.116.3";

  const ConfigurationFile merged = MergeConfiguration(base, mine, disk);
  EXPECT_EQ(merged.USERNAME, "alice");
  EXPECT_EQ(merged.TARGETHIERARCHY, mine.TARGETHIERARCHY);
  EXPECT_EQ(merged.SERVERURL, "https://other");
  EXPECT_EQ(merged.FAVORITES, disk.FAVORITES);
  EXPECT_EQ(merged.TRUSTEDURLS, (std::vector<std::string>{"https://b", "https://a"}));
  EXPECT_EQ(merged.VERSION, "2.116.3");
  // Nothing changed here: the file's content as it is now.
  disk.VERSION = mine.VERSION;
  EXPECT_EQ(MergeConfiguration(base, base, disk).SERVERURL, "https://other");
}

TEST(MergeConfiguration, TheLoginRecordComesWholeFromOneSide) {
  ConfigurationFile base = withSettings({{"theme", "default"}});
  base.USERNAME = "alice";
  base.AUTHENTICATION = {"alice@example.com", "idp"};
  ConfigurationFile mine = base;  // this run logs in again on another server
  mine.SERVERURL = "https://new";
  mine.TARGETHIERARCHY = std::vector<TargetHierarchyItem>{{"globalaccount", "a", "1", "A", {}}};
  ConfigurationFile disk = base;  // another run logged in as erin meanwhile
  disk.USERNAME = "erin";
  disk.AUTHENTICATION = {"erin@example.com", "idp"};
  disk.CUSTOMIDP = "corp";
  disk.SETTINGS = Settings{{"theme", "none"}};

  const ConfigurationFile fromMine = MergeConfiguration(base, mine, disk, LoginRecordFrom::Mine);
  EXPECT_EQ(fromMine.USERNAME, "alice");
  EXPECT_EQ(fromMine.AUTHENTICATION.Mail, "alice@example.com");
  EXPECT_EQ(fromMine.CUSTOMIDP, "");
  EXPECT_EQ(fromMine.SERVERURL, "https://new");
  EXPECT_EQ(fromMine.TARGETHIERARCHY, mine.TARGETHIERARCHY);
  EXPECT_EQ(fromMine.SETTINGS, disk.SETTINGS);  // other fields still merge

  const ConfigurationFile fromDisk = MergeConfiguration(base, mine, disk, LoginRecordFrom::Disk);
  EXPECT_EQ(fromDisk.USERNAME, "erin");
  EXPECT_EQ(fromDisk.SERVERURL, "https://server");
  EXPECT_EQ(fromDisk.TARGETHIERARCHY, disk.TARGETHIERARCHY);
  EXPECT_TRUE(SameLogin(fromDisk, disk));
  EXPECT_FALSE(SameLogin(fromMine, disk));
}

class SaveAfterAnotherRun : public testing::ConfigurationTest {
 protected:
  // What another run does to the file while this run holds it loaded.
  void replaceInFile(const std::string& from, const std::string& to) const {
    std::string text = configText();
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    writeConfig(text.replace(at, from.size(), to));
  }
  std::string storedSession() const {
    const auto it = store_->secrets.find({SessionServiceName(), getSessionIDKey(storage())});
    return it == store_->secrets.end() ? "" : it->second;
  }
  static std::vector<TargetHierarchyItem> target(const std::string& subdomain) {
    return {{"globalaccount", subdomain, "guid-" + subdomain, subdomain, {}}};
  }
  // A login as `user` on `server` into the account `subdomain`, as the login
  // command leaves it in memory before its save.
  static void logIn(ReadWriter& cfg, const std::string& user, const std::string& server,
                    const std::string& subdomain) {
    cfg.SetServerURL(server);
    cfg.SetUserName(user);
    cfg.SetAuthentication(user + "@example.com", "https://idp");
    cfg.SetTargetHierarchy(target(subdomain));
    cfg.SetSessionID("sid-" + user);
  }
  // The same login saved by another run while this one holds the file loaded.
  void anotherRunLogsIn(const std::string& user, const std::string& server,
                        const std::string& subdomain) {
    ConfigurationFile& mine = loaded().file;
    const ConfigurationFile kept = mine;
    const std::string keptSession = loaded().sessionID;
    logIn(loaded(), user, server, subdomain);
    writeConfig(EncodeConfiguration(mine));
    store_->secrets[{SessionServiceName(), getSessionIDKey(storage())}] = "sid-" + user;
    mine = kept;
    loaded().sessionID = keptSession;
  }
  void expectLogin(const std::string& user, const std::string& server,
                   const std::string& subdomain) {
    EXPECT_EQ(storedSession(), "sid-" + user);
    ASSERT_EQ(loadConfiguration(), std::nullopt);
    EXPECT_EQ(reader().UserName(), user);
    EXPECT_EQ(reader().AuthenticationMail(), user + "@example.com");
    EXPECT_EQ(reader().ServerURL(), server);
    EXPECT_EQ(reader().TargetHierarchy(), target(subdomain));
    EXPECT_EQ(reader().SessionID(), "sid-" + user);
  }
  std::vector<std::string> temporaryFiles() const {
    std::vector<std::string> found;
    for (const std::string& name : testsupport::Entries(storage().configDirectory)) {
      if (name.starts_with(".config.json.tmp-")) found.push_back(name);
    }
    return found;
  }
};

TEST_F(SaveAfterAnotherRun, TheLastLoginWinsWhole) {
  ASSERT_EQ(loadConfiguration(), std::nullopt);
  logIn(readWriter(), "alice", "https://one", "demo");
  ASSERT_EQ(readWriter().Save(), std::nullopt);
  ASSERT_EQ(loadConfiguration(), std::nullopt);
  ASSERT_EQ(reader().SessionID(), "sid-alice");

  // Two logins start from alice's; erin's on another server saves first,
  // then bob's on alice's server: nothing of erin's may stay.
  anotherRunLogsIn("erin", "https://two", "deep-labs");
  logIn(readWriter(), "bob", "https://one", "bobs");
  ASSERT_EQ(readWriter().Save(), std::nullopt);
  expectLogin("bob", "https://one", "bobs");
}

TEST_F(SaveAfterAnotherRun, ATargetChosenForTheLoginBeforeGivesWayToANewLogin) {
  ASSERT_EQ(loadConfiguration(), std::nullopt);
  logIn(readWriter(), "alice", "https://one", "demo");
  ASSERT_EQ(readWriter().Save(), std::nullopt);
  ASSERT_EQ(loadConfiguration(), std::nullopt);
  ASSERT_EQ(reader().SessionID(), "sid-alice");

  anotherRunLogsIn("erin", "https://one", "deep-labs");
  // This run only changes the target of alice's login, and a setting.
  readWriter().SetTargetHierarchy(target("partner-lab"));
  ASSERT_TRUE(*readWriter().ChangeSetting(settings::Theme, "none"));
  ASSERT_EQ(readWriter().Save(), std::nullopt);
  expectLogin("erin", "https://one", "deep-labs");
  EXPECT_EQ(reader().ThemeParameter(), "none");

  // Without another login in between the target changes as before.
  readWriter().SetTargetHierarchy(target("other"));
  ASSERT_EQ(readWriter().Save(), std::nullopt);
  ASSERT_EQ(loadConfiguration(), std::nullopt);
  EXPECT_EQ(reader().TargetHierarchy(), target("other"));
}

TEST_F(SaveAfterAnotherRun, ASaveKeepingTheLoginWritesOnlyTheOtherChanges) {
  ASSERT_EQ(loadConfiguration(), std::nullopt);
  logIn(readWriter(), "alice", "https://one", "demo");
  ASSERT_EQ(readWriter().Save(), std::nullopt);
  ASSERT_EQ(loadConfiguration(), std::nullopt);

  logIn(readWriter(), "erin", "https://two", "deep-labs");
  readWriter().AddTrustedURL("https://two");
  ASSERT_EQ(readWriter().SaveKeepingLogin(), std::nullopt);
  EXPECT_EQ(storedSession(), "sid-alice");
  EXPECT_EQ(reader().UserName(), "erin");  // still in memory, for the save to come
  ASSERT_EQ(readWriter().Save(), std::nullopt);
  expectLogin("erin", "https://two", "deep-labs");
  EXPECT_TRUE(reader().IsURLTrusted("https://two"));
}

TEST_F(SaveAfterAnotherRun, ALoginThatCannotBeWrittenKeepsThePreviousOne) {
  struct Case {
    const char* label;
    std::function<void(const std::string& path)> breakFile;
  } cases[] = {
      // No temporary file can be made: fails before the session changes.
      {"folder gone",
       [](const std::string& path) { std::filesystem::remove_all(file::Dir(path)); }},
      // The temporary file cannot take the file's place: the session is put back.
      {"folder in its place",
       [](const std::string& path) {
         std::filesystem::remove(path);
         std::filesystem::create_directory(path);
       }},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(file::MakeDirectories(storage().configDirectory), std::error_code{});
    ASSERT_EQ(loadConfiguration(), std::nullopt);
    logIn(readWriter(), "alice", "https://one", "demo");
    ASSERT_EQ(readWriter().Save(), std::nullopt);
    ASSERT_EQ(loadConfiguration(), std::nullopt);

    logIn(readWriter(), "erin", "https://two", "deep-labs");
    c.breakFile(configPath());
    const usererr::MaybeError e = readWriter().Save();
    ASSERT_TRUE(e.has_value()) << c.label;
    EXPECT_NE(e->Message().find("Could not write configuration."), std::string::npos)
        << e->Message();
    EXPECT_EQ(storedSession(), "sid-alice") << c.label;
    std::filesystem::remove_all(storage().configDirectory);
  }
}

TEST_F(SaveAfterAnotherRun, TemporaryFilesOfKilledSavesGoWithTheNextSave) {
  ASSERT_EQ(loadConfiguration(), std::nullopt);
  const std::string dir = storage().configDirectory;
  testsupport::WriteFile(dir + "/.config.json.tmp-Killed", "{\"half\": ");
  testsupport::WriteFile(dir + "/.config.json.tmp-Busy01", "being written");
  testsupport::WriteFile(dir + "/.other.json.tmp-Killed", "not ours");
#ifdef _WIN32
  // Held open without delete sharing (as the C runtime opens files), as a
  // writer at work holds it there.
  FILE* busy = std::fopen((dir + "/.config.json.tmp-Busy01").c_str(), "rb");
  ASSERT_NE(busy, nullptr);
#else
  const int busy = open((dir + "/.config.json.tmp-Busy01").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(busy, 0);
  ASSERT_EQ(flock(busy, LOCK_EX), 0);  // as a writer at work holds it
#endif
  ASSERT_TRUE(*readWriter().ChangeSetting(settings::Format, "json"));
  ASSERT_EQ(readWriter().Save(), std::nullopt);
#ifdef _WIN32
  std::fclose(busy);
#else
  close(busy);
#endif
  EXPECT_EQ(temporaryFiles(), (std::vector<std::string>{".config.json.tmp-Busy01"}));
  EXPECT_TRUE(testsupport::Exists(dir + "/.other.json.tmp-Killed"));
}

TEST_F(SaveAfterAnotherRun, KeepsTheOtherRunsSettingAndSession) {
  ASSERT_EQ(loadConfiguration(), std::nullopt);
  readWriter().SetSessionID("sid-1");
  ASSERT_EQ(readWriter().Save(), std::nullopt);
  ASSERT_EQ(loadConfiguration(), std::nullopt);
  ASSERT_EQ(reader().SessionID(), "sid-1");

  // Meanwhile: another run sets the theme and logs out.
  replaceInFile(R"("theme": "default")", R"("theme": "none")");
  store_->secrets.clear();

  ASSERT_TRUE(*readWriter().ChangeSetting(settings::Format, "json"));
  ASSERT_EQ(readWriter().Save(), std::nullopt);
  EXPECT_TRUE(store_->secrets.empty());  // the logout stays
  ASSERT_EQ(loadConfiguration(), std::nullopt);
  EXPECT_EQ(reader().FormatOption(), "json");
  EXPECT_EQ(reader().ThemeParameter(), "none");
  EXPECT_EQ(reader().SessionID(), "");
  EXPECT_TRUE(testsupport::Exists(file::LockFilePath(configPath())));
}

TEST_F(SaveAfterAnotherRun, RefusesToWriteOverAFileItCannotRead) {
  struct Case {
    const char* from;
    const char* to;
    int exitCode;
    const char* message;
  } cases[] = {
      {R"("Version": "2.116.3")", R"("Version": "3.0.0")", 2,
       "was written for a client with version 3.0.0"},
      {R"("ServerURL": )", R"("ServerURL": [)", 1, "Could not process the configuration read from"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(loadConfiguration(), std::nullopt);
    replaceInFile(c.from, c.to);
    const std::string written = configText();
    ASSERT_TRUE(*readWriter().ChangeSetting(settings::Format, "json"));
    const usererr::MaybeError e = readWriter().Save();
    ASSERT_TRUE(e.has_value()) << c.to;
    EXPECT_EQ(usererr::ToInt(e->ExitCode()), c.exitCode);
    EXPECT_NE(e->Message().find(c.message), std::string::npos) << e->Message();
    EXPECT_EQ(configText(), written);
    ::unlink(configPath().c_str());
  }
}

}  // namespace
}  // namespace zorv::configuration
