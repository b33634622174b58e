#include "storage/configuration/mutable_configuration.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/files.h"
#include "storage/configuration/fixture_for_test.h"
#include "support/testing/trace_capture.h"

namespace zorv::configuration {
namespace {

using testsupport::TraceCapture;

TargetHierarchyItem item(std::string type, std::string id, std::string subdomain = "",
                         OptionalList<std::string> features = std::nullopt) {
  return {std::move(type), std::move(subdomain), std::move(id), "", std::move(features)};
}

TEST(TargetPath, NamesTheNodesOfTheCurrentTarget) {
  mutableConfiguration c;
  EXPECT_EQ(c.Directory(), "");
  EXPECT_EQ(c.Subdomain(), "");
  c.SetTargetHierarchy({item("globalaccount", "ga", "ga-sub"),
                        item("directory", "A", "", std::vector<std::string>{}),
                        item("directory", "B", "", std::vector<std::string>{"AUTHORIZATIONS"}),
                        item("directory", "C", "", std::vector<std::string>{"OTHER"}),
                        item("subaccount", "S")});
  EXPECT_EQ(c.Directory(), "C");
  EXPECT_EQ(c.AuthorizingDirectory(), "B");
  EXPECT_EQ(c.Subaccount(), "S");
  EXPECT_EQ(c.Subdomain(), "ga-sub");
}

TEST(TargetPath, APartialLoginSetsOnlyTheSubdomain) {
  mutableConfiguration c;
  c.SetSubdomainForPartialLogin("first");
  ASSERT_EQ(c.TargetHierarchy().size(), 1u);
  EXPECT_EQ(c.TargetHierarchy()[0], (TargetHierarchyItem{"globalaccount", "first", "", "", {}}));
  c.SetTargetHierarchy({item("globalaccount", "ga", "old"), item("subaccount", "S", "s")});
  c.SetSubdomainForPartialLogin("new");
  EXPECT_EQ(c.TargetHierarchy()[0].Subdomain, "new");
  EXPECT_EQ(c.TargetHierarchy()[1].Subdomain, "s");
}

TEST(TrustedURLs, AreAddedOnceAndMatchedExactly) {
  mutableConfiguration c;
  EXPECT_FALSE(c.IsURLTrusted("https://a"));
  c.AddTrustedURL("https://a");
  c.AddTrustedURL("https://a");
  c.AddTrustedURL("https://b");
  EXPECT_EQ(c.TrustedURLs(), (std::vector<std::string>{"https://a", "https://b"}));
  EXPECT_FALSE(c.IsURLTrusted("https://A"));
  EXPECT_FALSE(c.IsURLTrusted("https://a/"));
}

TEST(SettingValues, StoredValuesAreUsedAndInvalidOnesFallBackToTheDefault) {
  mutableConfiguration c;
  c.file.SETTINGS = {{{"format", "JSON"}, {"verbose", "true"}, {"login.sso", "default"}}};
  TraceCapture trace;
  EXPECT_EQ(c.FormatOption(), "text");
  EXPECT_TRUE(
      trace.Contains("Invalid value 'JSON' for setting 'format' in configuration file. "
                     "Using default value 'text' instead.\n"));
  EXPECT_EQ(c.Setting(settings::Format).isDefault, false);
  EXPECT_TRUE(c.VerboseOption());
  EXPECT_EQ(c.Setting(settings::LoginSSO).value, "none");
  EXPECT_TRUE(c.Setting(settings::LoginSSO).isDefault);
  // A missing entry is the empty text, which is not valid either.
  EXPECT_TRUE(c.IsSecureSessionStorageEnabled());
  EXPECT_TRUE(trace.Contains("Invalid value '' for setting 'login.securestore'"));
  EXPECT_EQ(c.settingDirect(settings::LoginSSO).isDefault, true);
  EXPECT_EQ(c.settingDirect(settings::Theme).present, false);
}

TEST(SettingValues, ChangeNormalisesAndResetStoresDefault) {
  mutableConfiguration c;
  const auto missing = c.ChangeSetting(settings::Format, "json");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().Message(),
            "Setting format is missing in configuration and cannot be changed.");
  for (const settings::Setting* s : settings::Settings()) c.initNewSetting(*s);

  EXPECT_TRUE(c.ChangeSetting(settings::Format, "JSON").value());
  EXPECT_EQ(c.settingDirect(settings::Format).stored, "json");
  EXPECT_FALSE(c.ChangeSetting(settings::Format, "json").value());
  EXPECT_TRUE(c.ChangeSetting(settings::Verbose, "yes").value());
  EXPECT_EQ(c.settingDirect(settings::Verbose).stored, "true");
  // Changing to the default value stores that value; only a reset stores "default".
  EXPECT_TRUE(c.ChangeSetting(settings::LoginSSO, "NONE").value());
  EXPECT_EQ(c.settingDirect(settings::LoginSSO).stored, "none");
  EXPECT_TRUE(c.ChangeSetting(settings::LoginSecureStore, "true").value());
  EXPECT_EQ(c.settingDirect(settings::LoginSecureStore).stored, "true");
  EXPECT_TRUE(c.ResetSetting(settings::LoginSecureStore).value());
  EXPECT_EQ(c.settingDirect(settings::LoginSecureStore).stored, "default");
  EXPECT_FALSE(c.ResetSetting(settings::LoginSecureStore).value());

  const auto invalid = c.ChangeSetting(settings::LoginSSO, "sometimes");
  ASSERT_FALSE(invalid.ok());
  EXPECT_EQ(invalid.error().Message(),
            "'sometimes' is not a valid value for --login.sso. Valid values are: none, browser, "
            "manual");
  EXPECT_EQ(c.settingDirect(settings::LoginSSO).stored, "none");
}

class Saving : public testing::ConfigurationTest {
 protected:
  std::uint64_t fileID() const {
    platform::FileInfo info;
    EXPECT_FALSE(platform::GetFileInfo(configPath(), info));
    return info.id;
  }
};

TEST_F(Saving, ASaveThatChangesNothingLeavesTheFileAsItIs) {
  ASSERT_EQ(loadConfiguration(), std::nullopt);
  ReadWriter& rw = readWriter();
  rw.SetUserName("someone");
  ASSERT_EQ(rw.Save(), std::nullopt);
  const std::string text = configText();
  const std::uint64_t id = fileID();

  // Nothing changed, here or on disk: the same file stays.
  ASSERT_EQ(rw.Save(), std::nullopt);
  EXPECT_EQ(fileID(), id);
  EXPECT_EQ(configText(), text);

  // The same values written in another layout are written again in this one.
  writeConfig(text + "\n");
  ASSERT_EQ(rw.Save(), std::nullopt);
  EXPECT_EQ(configText(), text);
  const std::uint64_t rewritten = fileID();

  // A change is written.
  rw.SetUserName("someone else");
  ASSERT_EQ(rw.Save(), std::nullopt);
  EXPECT_NE(configText().find("\"UserName\": \"someone else\""), std::string::npos);
  EXPECT_NE(fileID(), rewritten);

  // So is a new session.
  saveSession("session-2");
  EXPECT_EQ(reloadedSession(), "session-2");
}

class Autocompletion : public testing::ConfigurationTest {};

TEST_F(Autocompletion, EntriesAreReplacedByShellAndEveryChangeIsSaved) {
  ASSERT_EQ(loadConfiguration(), std::nullopt);
  ReadWriter& rw = readWriter();
  ASSERT_EQ(rw.SetAutocompleteConfiguration({"bash", "/h/.bashrc"}), std::nullopt);
  ASSERT_EQ(rw.SetAutocompleteConfiguration({"zsh", "/h/.zshrc"}), std::nullopt);
  ASSERT_EQ(rw.SetAutocompleteConfiguration({"bash", "/h/.bash_profile"}), std::nullopt);
  EXPECT_EQ(rw.AutocompleteShells(),
            (std::vector<Autocomplete>{{"bash", "/h/.bash_profile"}, {"zsh", "/h/.zshrc"}}));
  EXPECT_EQ(rw.AutocompleteShell("zsh")->RcFilePath, "/h/.zshrc");
  EXPECT_FALSE(rw.AutocompleteShell("ZSH").has_value());
  EXPECT_NE(configText().find("\"RcFilePath\": \"/h/.bash_profile\""), std::string::npos);

  ASSERT_EQ(rw.DeleteAutocompleteConfiguration("bash"), std::nullopt);
  EXPECT_EQ(configText().find("bash"), std::string::npos);

  // Deleting a shell without entry still saves.
  rw.SetUserName("someone");
  ASSERT_EQ(rw.DeleteAutocompleteConfiguration("fish"), std::nullopt);
  EXPECT_NE(configText().find("\"UserName\": \"someone\""), std::string::npos);
}

}  // namespace
}  // namespace zorv::configuration
