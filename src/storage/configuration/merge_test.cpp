#include "storage/configuration/merge.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "storage/configuration/fixture_for_test.h"
#include "storage/file/lock.h"

namespace zorv::configuration {
namespace {

using Settings = std::map<std::string, std::string>;

configurationFile withSettings(Settings settings) {
  configurationFile f;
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
    const configurationFile merged =
        mergeConfiguration(withSettings(loaded), withSettings(c.mine), withSettings(c.disk));
    EXPECT_EQ(merged.SETTINGS, c.merged) << c.name;
  }

  // A reset of a value that another run changed meanwhile stores "default".
  configurationFile reset = withSettings({{"format", "default"}, {"theme", "default"}});
  const configurationFile merged =
      mergeConfiguration(withSettings({{"format", "json"}, {"theme", "default"}}), reset,
                         withSettings({{"format", "text"}, {"theme", "none"}}));
  EXPECT_EQ(merged.SETTINGS, (Settings{{"format", "default"}, {"theme", "none"}}));
}

TEST(MergeConfiguration, FieldsComeFromTheRunThatChangedThem) {
  configurationFile base = withSettings({});
  configurationFile mine = base;
  configurationFile disk = base;
  mine.USERNAME = "alice";  // a login in this run
  mine.TARGETHIERARCHY = std::vector<TargetHierarchyItem>{{"globalaccount", "ga", "1", "GA", {}}};
  mine.TRUSTEDURLS = std::vector<std::string>{"https://a"};
  disk.SERVERURL = "https://other";  // saved by another run meanwhile
  disk.FAVORITES = std::vector<Favorites>{{"https://server", std::vector<std::string>{"g"}}};
  disk.TRUSTEDURLS = std::vector<std::string>{"https://b"};
  disk.VERSION = "2.0.0";
  mine.VERSION = "2.116.3";

  const configurationFile merged = mergeConfiguration(base, mine, disk);
  EXPECT_EQ(merged.USERNAME, "alice");
  EXPECT_EQ(merged.TARGETHIERARCHY, mine.TARGETHIERARCHY);
  EXPECT_EQ(merged.SERVERURL, "https://other");
  EXPECT_EQ(merged.FAVORITES, disk.FAVORITES);
  EXPECT_EQ(merged.TRUSTEDURLS, (std::vector<std::string>{"https://b", "https://a"}));
  EXPECT_EQ(merged.VERSION, "2.116.3");
  // Nothing changed here: the file's content as it is now.
  disk.VERSION = mine.VERSION;
  EXPECT_EQ(mergeConfiguration(base, base, disk).SERVERURL, "https://other");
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
};

TEST_F(SaveAfterAnotherRun, KeepsTheOtherRunsSettingAndSession) {
  ASSERT_EQ(LoadConfiguration(), std::nullopt);
  GetReadWriter().SetSessionID("sid-1");
  ASSERT_EQ(GetReadWriter().Save(), std::nullopt);
  ASSERT_EQ(LoadConfiguration(), std::nullopt);
  ASSERT_EQ(GetReader().SessionID(), "sid-1");

  // Meanwhile: another run sets the theme and logs out.
  replaceInFile(R"("theme": "default")", R"("theme": "none")");
  store_->secrets.clear();

  ASSERT_TRUE(*GetReadWriter().ChangeSetting(settings::Format, "json"));
  ASSERT_EQ(GetReadWriter().Save(), std::nullopt);
  EXPECT_TRUE(store_->secrets.empty());  // the logout stays
  ASSERT_EQ(LoadConfiguration(), std::nullopt);
  EXPECT_EQ(GetReader().FormatOption(), "json");
  EXPECT_EQ(GetReader().ThemeParameter(), "none");
  EXPECT_EQ(GetReader().SessionID(), "");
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
    ASSERT_EQ(LoadConfiguration(), std::nullopt);
    replaceInFile(c.from, c.to);
    const std::string written = configText();
    ASSERT_TRUE(*GetReadWriter().ChangeSetting(settings::Format, "json"));
    const usererr::MaybeError e = GetReadWriter().Save();
    ASSERT_TRUE(e.has_value()) << c.to;
    EXPECT_EQ(usererr::ToInt(e->ExitCode()), c.exitCode);
    EXPECT_NE(e->Message().find(c.message), std::string::npos) << e->Message();
    EXPECT_EQ(configText(), written);
    ::unlink(configPath().c_str());
  }
}

}  // namespace
}  // namespace zorv::configuration
