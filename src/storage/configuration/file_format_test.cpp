#include "storage/configuration/file_format.h"

#include <gtest/gtest.h>

namespace zorv::configuration {
namespace {

TEST(FileFormat, ARecordIsWrittenInFileOrderWithNullForListsNeverSet) {
  ConfigurationFile file;
  file.SERVERURL = "https://cli.example?a=1&b=<2>";
  file.VERSION = "2.116.3";
  file.TARGETHIERARCHY = {{"globalaccount", "ga-sub", "ga-id", "GA", std::nullopt},
                          {"directory", "", "dir-id", "Dir", std::vector<std::string>{"A", "B"}}};
  file.FAVORITES = {{"https://s", std::vector<std::string>{}}, {"https://t", std::nullopt}};
  file.AUTHENTICATION = {"me@example.org", "issuer"};
  file.TRUSTEDURLS = std::vector<std::string>{};
  file.SETTINGS = {{{"theme", "none"}, {"format", "default"}, {"custom.unknown", "x"}}};
  EXPECT_EQ(EncodeConfiguration(file), R"({
    "ServerURL": "https://cli.example?a=1\u0026b=\u003c2\u003e",
    "UserName": "",
    "CustomIdp": "",
    "Version": "2.116.3",
    "TargetHierarchy": [
        {
            "Type": "globalaccount",
            "Subdomain": "ga-sub",
            "ID": "ga-id",
            "DisplayName": "GA",
            "DirectoryFeatures": null
        },
        {
            "Type": "directory",
            "Subdomain": "",
            "ID": "dir-id",
            "DisplayName": "Dir",
            "DirectoryFeatures": [
                "A",
                "B"
            ]
        }
    ],
    "Favorites": [
        {
            "ServerURL": "https://s",
            "SelectedGUIDs": []
        },
        {
            "ServerURL": "https://t",
            "SelectedGUIDs": null
        }
    ],
    "Authentication": {
        "Mail": "me@example.org",
        "Issuer": "issuer"
    },
    "TrustedURLs": [],
    "Autocomplete": null,
    "Settings": {
        "custom.unknown": "x",
        "format": "default",
        "theme": "none"
    }
})");
}

TEST(FileFormat, ReadingMatchesKeysIgnoringCaseAndKeepsNullApartFromEmpty) {
  ConfigurationFile file;
  ASSERT_EQ(DecodeConfiguration(R"({
    "serverurl": "https://a", "USERNAME": "u", "Unknown": {"deep": [1, 2]},
    "targethierarchy": [{"type": "subaccount", "id": "s", "directoryFEATURES": []}, null],
    "Favorites": null, "trustedUrls": [], "autocomplete": [{"shelltype": "bash",
    "rcfilepath": "/h/.bashrc"}], "authentication": {"mail": "m"},
    "settings": {"Format": "json"}})",
                                file),
            std::nullopt);
  EXPECT_EQ(file.SERVERURL, "https://a");
  EXPECT_EQ(file.USERNAME, "u");
  ASSERT_TRUE(file.TARGETHIERARCHY.has_value());
  ASSERT_EQ(file.TARGETHIERARCHY->size(), 2u);
  EXPECT_EQ((*file.TARGETHIERARCHY)[0],
            (TargetHierarchyItem{"subaccount", "", "s", "", std::vector<std::string>{}}));
  EXPECT_EQ((*file.TARGETHIERARCHY)[1], TargetHierarchyItem{});
  EXPECT_FALSE(file.FAVORITES.has_value());
  EXPECT_EQ(file.TRUSTEDURLS, std::vector<std::string>{});
  EXPECT_EQ(file.AUTOCOMPLETESHELLS, (std::vector<Autocomplete>{{"bash", "/h/.bashrc"}}));
  EXPECT_EQ(file.AUTHENTICATION, (Authentication{"m", ""}));
  // Setting keys are data, not field names: they keep their spelling.
  EXPECT_EQ(file.SETTINGS, (std::map<std::string, std::string>{{"Format", "json"}}));

  // Written back, what was read as [] stays [] and null stays null.
  const std::string text = EncodeConfiguration(file);
  EXPECT_NE(text.find("\"TrustedURLs\": [],"), std::string::npos);
  EXPECT_NE(text.find("\"Favorites\": null,"), std::string::npos);
  EXPECT_NE(text.find("\"DirectoryFeatures\": []"), std::string::npos);
}

TEST(FileFormat, TextsThatAreNoConfigurationAreRefusedAndChangeNothing) {
  const char* cases[] = {
      "",
      "   ",
      "{",
      "not json",
      "[]",
      "\"text\"",
      R"({"ServerURL": 5})",
      R"({"TargetHierarchy": {}})",
      R"({"TargetHierarchy": [{"DirectoryFeatures": "x"}]})",
      R"({"TrustedURLs": [1]})",
      R"({"Settings": {"format": true}})",
      R"({"Settings": []})",
      R"({"Authentication": "me"})",
      R"({"Favorites": [{"SelectedGUIDs": {}}]})",
      R"({"Autocomplete": [["bash"]]})",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    ConfigurationFile file;
    file.SERVERURL = "kept";
    EXPECT_TRUE(DecodeConfiguration(text, file).has_value());
    EXPECT_EQ(file.SERVERURL, "kept");
  }
  ConfigurationFile file;
  EXPECT_EQ(DecodeConfiguration("null", file), std::nullopt);
  EXPECT_EQ(file, ConfigurationFile{});
}

}  // namespace
}  // namespace zorv::configuration
