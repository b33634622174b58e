#include <gtest/gtest.h>

#include "platform/files.h"
#include "storage/configuration/configuration.h"
#include "storage/configuration/fixture_for_test.h"
#include "support/testing/trace_capture.h"

namespace zorv::configuration {
namespace {

using testsupport::TraceCapture;

constexpr std::string_view kDefaultSettings = R"(    "Settings": {
        "commands.experimental": "default",
        "format": "default",
        "login.securestore": "default",
        "login.showglobalaccounts": "default",
        "login.sso": "default",
        "target.hierarchy": "default",
        "theme": "default",
        "verbose": "default"
    }
})";

class Load : public testing::ConfigurationTest {};

TEST_F(Load, TheFirstRunWritesTheDefaults) {
  TraceCapture trace;
  ASSERT_EQ(loadConfiguration(), std::nullopt);
  EXPECT_EQ(configText(), R"({
    "ServerURL": "https://cli.zorv.example",
    "UserName": "",
    "CustomIdp": "",
    "Version": "2.116.3",
    "TargetHierarchy": null,
    "Favorites": null,
    "Authentication": {
        "Mail": "",
        "Issuer": ""
    },
    "TrustedURLs": null,
    "Autocomplete": null,
)" + std::string(kDefaultSettings));
  if (testsupport::kFileModes) {
    EXPECT_EQ(testsupport::Mode(configPath()), 0600u);
  }
  EXPECT_TRUE(trace.Contains("Loading configuration from " + configPath() + "\n"));
  EXPECT_TRUE(trace.Contains("Storing configuration to " + configPath() + "\n"));
  EXPECT_EQ(reader().ServerURL(), "https://cli.zorv.example");
  EXPECT_EQ(reader().SessionID(), "");
  EXPECT_EQ(reader().FormatOption(), "text");
  EXPECT_TRUE(reader().IsSecureSessionStorageEnabled());
}

TEST_F(Load, TheDefaultServerCanBeReplaced) {
  SetDefaultServerURL("https://127.0.0.1:8443");
  ASSERT_EQ(loadConfiguration(), std::nullopt);
  EXPECT_EQ(reader().ServerURL(), "https://127.0.0.1:8443");
}

TEST_F(Load, AnExistingFileIsReadIgnoringCaseAndUnknownKeys) {
  writeConfig(R"({"serverURL": "https://mine", "username": "me", "VERSION": "2.116.3",
    "futureField": {"x": 1}, "targethierarchy": [{"Type": "globalaccount", "Subdomain": "ga"}],
    "Settings": {"commands.experimental": "true", "format": "json", "login.securestore": "default",
      "login.showglobalaccounts": "default", "login.sso": "default", "target.hierarchy": "default",
      "theme": "none", "verbose": "default", "other.tool": "kept"}})");
  const std::string before = configText();
  ASSERT_EQ(loadConfiguration(), std::nullopt);
  EXPECT_EQ(configText(), before);  // complete: nothing to fill in, nothing saved
  const Reader& r = reader();
  EXPECT_EQ(r.ServerURL(), "https://mine");
  EXPECT_EQ(r.UserName(), "me");
  EXPECT_EQ(r.Subdomain(), "ga");
  EXPECT_EQ(r.FormatOption(), "json");
  EXPECT_EQ(r.ThemeParameter(), "none");
  EXPECT_TRUE(r.ExperimentalCommands());
  EXPECT_FALSE(r.VerboseOption());

  ASSERT_EQ(readWriter().Save(), std::nullopt);
  EXPECT_EQ(configText().find("futureField"), std::string::npos);
  EXPECT_NE(configText().find("\"other.tool\": \"kept\""), std::string::npos);
}

TEST_F(Load, MissingSettingsAndServerAreFilledInAndSaved) {
  writeConfig(R"({"Version": "1.8.0", "Settings": {"format": "json"}})");
  ASSERT_EQ(loadConfiguration(), std::nullopt);
  const std::string text = configText();
  EXPECT_NE(text.find("\"ServerURL\": \"https://cli.zorv.example\""), std::string::npos);
  EXPECT_NE(text.find("\"Version\": \"2.116.3\""), std::string::npos);
  EXPECT_NE(text.find("\"format\": \"json\",\n        \"login.securestore\": \"default\""),
            std::string::npos);
}

TEST_F(Load, AnUnversionedFileCountsAsVersion1_8_0UntilTheNextSave) {
  writeConfig("{\"ServerURL\": \"https://s\",\n" + std::string(kDefaultSettings));
  const std::string before = configText();
  ASSERT_EQ(loadConfiguration(), std::nullopt);
  EXPECT_EQ(loaded().version(), "1.8.0");
  EXPECT_EQ(configText(), before);
  ASSERT_EQ(readWriter().Save(), std::nullopt);
  EXPECT_EQ(loaded().version(), "2.116.3");
  EXPECT_NE(configText().find("\"Version\": \"2.116.3\""), std::string::npos);
}

TEST_F(Load, FilesThatCannotBeUsedAreReportedAndLeftAlone) {
  struct Case {
    std::string text;
    int exitCode;
    std::string message;
  };
  const std::string p = configPath();
  const Case cases[] = {
      {"", 1, "Could not process the configuration read from " + p},
      {"{\"ServerURL\": ", 1, "Could not process the configuration read from " + p},
      {"[1, 2]", 1, "Could not process the configuration read from " + p},
      {R"({"TargetHierarchy": "ga"})", 1, "Could not process the configuration read from " + p},
      {R"({"Version": "abc"})", 1,
       "Unexpected error parsing version 'abc' of the configuration at " + p + "."},
      {R"({"Version": "3.0.0"})", 2,
       "The configuration at " + p +
           " was written for a client with version 3.0.0. The currently used client has "
           "version 2.116.3. Hence the configuration cannot be used"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    writeConfig(c.text);
    const usererr::MaybeError e = loadConfiguration();
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(usererr::ToInt(e->ExitCode()), c.exitCode);
    EXPECT_EQ(e->Message(), c.message);
    EXPECT_EQ(configText(), c.text);
  }
  writeConfig("not json");
  const usererr::MaybeError e = loadConfiguration();
  ASSERT_TRUE(e.has_value() && e->Cause() != nullptr);
  EXPECT_FALSE(e->Cause()->Message().empty());
}

TEST_F(Load, AConfigurationThatCannotBeReadIsAFileError) {
  std::filesystem::remove_all(storage().configDirectory);
  testsupport::WriteFile(storage().configDirectory, "");
  const usererr::MaybeError e = loadConfiguration();
  ASSERT_TRUE(e.has_value());
  EXPECT_EQ(e->Message(),
            "Could not access configuration. Reason: Encountered error: Not a directory. File: " +
                platform::SystemPathForm(configPath()));
}

TEST_F(Load, ADevelopmentClientAcceptsEveryVersionAndStampsItsOwn) {
  writeConfig(R"({"Version": "99.0.0"})");
  ASSERT_EQ(LoadConfigurationInto(configuration_, MissingFile::Create, "DEV", files_),
            std::nullopt);
  EXPECT_NE(configText().find("\"Version\": \"DEV\""), std::string::npos);
}

TEST_F(Load, ReadersBeforeTheLoadAreProgrammingErrors) {
  // In a process of its own, which has loaded nothing.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(GetReader(), "GetReader called before initialization configuration");
  EXPECT_DEATH(GetReadWriter(), "GetReadWriter called before initialization configuration");
}

}  // namespace
}  // namespace zorv::configuration
