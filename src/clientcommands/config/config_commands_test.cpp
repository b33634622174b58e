#include "clientcommands/config/config_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "command/execution/accessor.h"
#include "run/fixture_for_test.h"
#include "storage/configuration/configuration.h"
#include "storage/configuration/fixture_for_test.h"
#include "storage/configuration/settings/settings.h"
#include "terminal/console/console.h"
#include "terminal/theme/style/terminal.h"
#include "terminal/theme/theme.h"

namespace zorv::clientcommands {
namespace {

namespace settings = configuration::settings;
using command::ParameterValueAccessor;

class ConfigCommands : public configuration::testing::ConfigurationTest {
 protected:
  console::Console console_;
  console::Binding bound_{console_};
  run::Context runContext() { return context_.over(readWriter()); }
  run::testing::ContextForTest context_;
  void SetUp() override {
    theme::style::Platform platform = theme::style::SystemPlatform();
    platform.columns = [](int) { return 400; };  // wide enough for unwrapped rows
    console_.UseCapabilities(platform);
    theme::SetTheme("none");
    ASSERT_EQ(loadAsThisBuild(), std::nullopt);
  }
  void TearDown() override { theme::SetTheme("none"); }

  std::string stored(const settings::Setting& setting) const {
    return loaded().settingDirect(setting).stored;
  }
  // Changes the setting of a parameter name and saves.
  usererr::MaybeError ChangeAndSave(const std::string& name, const std::string& value) {
    auto setting = settings::ByParameterName(name);
    if (!setting) return setting.error();
    auto changed = readWriter().ChangeSetting(**setting, value);
    if (!changed) return changed.error();
    return readWriter().Save();
  }
  // Replaces the file behind the loaded configuration, to see whether the
  // command writes it.
  void markFile() const { writeConfig("untouched"); }
};

// The table row of a parameter key.
std::string rowOf(const std::string& table, const std::string& key) {
  const size_t at = table.find(key + " ");
  if (at == std::string::npos) return "";
  const size_t start = table.rfind('\n', at) + 1;
  return table.substr(start, table.find('\n', at) - start);
}

TEST_F(ConfigCommands, ListShowsEverySettingWithValueMarkerAndDescription) {
  ASSERT_EQ(std::nullopt, ChangeAndSave("format", "json"));
  const result::RunResult result = runList(runContext());
  EXPECT_EQ(result.ExitCode(), usererr::ExitCode::Ok);
  EXPECT_EQ(result.ErrorText(), "");
  const std::string& table = result.OutputText();
  for (const char* header : {"Config Parameter", "Current Value", "Description"}) {
    EXPECT_NE(table.find(header), std::string::npos) << header;
  }
  const auto help = getParameterKeyToHelpDescription();
  size_t previous = 0;
  for (const settings::Setting* setting : settings::Settings()) {
    const std::string key = setting->ParameterKey();
    SCOPED_TRACE(key);
    const std::string row = rowOf(table, key);
    ASSERT_FALSE(row.empty());
    const std::string value = key == "--format" ? "json " : setting->DefaultValue() + " (default)";
    EXPECT_NE(row.find(" " + value), std::string::npos) << row;
    EXPECT_NE(row.find(help.at(key) + " " + setting->GetValidValueInfo()), std::string::npos)
        << row;
    const size_t at = table.find(row);
    EXPECT_GT(at, previous) << "rows follow the settings' order";
    previous = at;
  }
}

TEST_F(ConfigCommands, ListShowsTheDefaultInPlaceOfAnInvalidStoredValue) {
  loaded().file.SETTINGS->at("theme") = "sparkly";
  const std::string row = rowOf(runList(runContext()).OutputText(), "--theme");
  EXPECT_NE(row.find(" default "), std::string::npos) << row;
  EXPECT_EQ(row.find("sparkly"), std::string::npos) << row;
}

TEST_F(ConfigCommands, SetStoresNormalisedValuesAndAnswersWithTheTipOnTheErrorStream) {
  const result::RunResult result =
      runSet(runContext(), ParameterValueAccessor::FromValues(
                               {{"format", "JSON"}, {"verbose", "true"}, {"loginsso", "Manual"}}));
  EXPECT_EQ(result.ExitCode(), usererr::ExitCode::Ok);
  EXPECT_EQ(result.OutputText(), "");
  EXPECT_EQ(result.ErrorText(), "To see current values, use 'zorv list config'.");
  EXPECT_EQ(stored(settings::Format), "json");
  EXPECT_EQ(stored(settings::LoginSSO), "manual");
  const std::string text = configText();
  EXPECT_NE(text.find(R"("format": "json")"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("verbose": "true")"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("login.sso": "manual")"), std::string::npos) << text;
}

TEST_F(ConfigCommands, SetFailuresLeaveTheFileAsItWas) {
  const std::vector<std::pair<std::map<std::string, std::string>, std::string>> cases = {
      {{{"format", "xml"}},
       "'xml' is not a valid value for --format. Valid values are: text, json"},
      {{{"loginsecurestore", "maybe"}},
       "'maybe' is not a valid value for --login.securestore. Valid values are: true, false"},
      // format is changed first, then theme fails: nothing is saved.
      {{{"format", "json"}, {"theme", "dark"}},
       "'dark' is not a valid value for --theme. Valid values are: default, none"},
      {{{"nosuch", "1"}}, "No setting is associated with parameter name nosuch"},
  };
  for (const auto& [values, message] : cases) {
    markFile();
    const result::RunResult result =
        runSet(runContext(), ParameterValueAccessor::FromValues(values));
    EXPECT_EQ(result.ExitCode(), usererr::ExitCode::Error) << message;
    EXPECT_NE(result.ErrorText().find(message), std::string::npos) << result.ErrorText();
    EXPECT_EQ(configText(), "untouched") << message;
  }
}

TEST_F(ConfigCommands, SetToTheStoredValueDoesNotWriteTheFile) {
  ASSERT_EQ(std::nullopt, ChangeAndSave("format", "json"));
  markFile();
  const result::RunResult result =
      runSet(runContext(), ParameterValueAccessor::FromValues({{"format", "json"}}));
  EXPECT_EQ(result.ExitCode(), usererr::ExitCode::Ok);
  EXPECT_EQ(result.ErrorText(), "To see current values, use 'zorv list config'.");
  EXPECT_EQ(configText(), "untouched");
}

TEST_F(ConfigCommands, ResetAllStoresDefaultForEverySetting) {
  for (const auto& [name, value] :
       std::map<std::string, std::string>{{"format", "json"},
                                          {"verbose", "true"},
                                          {"loginsso", "browser"},
                                          {"loginsecurestore", "false"},
                                          {"loginshowglobalaccounts", "true"},
                                          {"targethierarchy", "true"},
                                          {"theme", "none"},
                                          {"experimentalCommands", "true"}}) {
    ASSERT_EQ(std::nullopt, ChangeAndSave(name, value)) << name;
  }
  const result::RunResult result =
      runReset(runContext(), ParameterValueAccessor::FromValues({{"all", "true"}}));
  EXPECT_EQ(result.ExitCode(), usererr::ExitCode::Ok);
  EXPECT_EQ(result.OutputText(), "");
  EXPECT_EQ(result.ErrorText(), "To see current values, use 'zorv list config'.");
  for (const settings::Setting* setting : settings::Settings()) {
    EXPECT_EQ(stored(*setting), "default") << setting->ParameterKey();
  }
  EXPECT_EQ(configText().find(R"(": "true")"), std::string::npos) << configText();
}

TEST_F(ConfigCommands, ResetChangesOnlyTheSettingsAskedFor) {
  const std::vector<std::pair<std::map<std::string, std::string>, std::vector<std::string>>> cases =
      {
          {{{"format", "true"}}, {"format"}},
          {{{"verbose", "true"}, {"theme", "true"}}, {"verbose", "theme"}},
          // A flag given as false asks for no reset.
          {{{"format", "false"}, {"verbose", "true"}}, {"verbose"}},
          {{{"all", "false"}, {"theme", "true"}}, {"theme"}},
      };
  for (const auto& [values, resetNames] : cases) {
    ASSERT_EQ(std::nullopt, ChangeAndSave("format", "json"));
    ASSERT_EQ(std::nullopt, ChangeAndSave("verbose", "true"));
    ASSERT_EQ(std::nullopt, ChangeAndSave("theme", "none"));
    EXPECT_EQ(runReset(runContext(), ParameterValueAccessor::FromValues(values)).ExitCode(),
              usererr::ExitCode::Ok);
    const std::map<std::string, const settings::Setting*> byName = {{"format", &settings::Format},
                                                                    {"verbose", &settings::Verbose},
                                                                    {"theme", &settings::Theme}};
    for (const auto& [name, setting] : byName) {
      const bool reset = std::find(resetNames.begin(), resetNames.end(), name) != resetNames.end();
      EXPECT_EQ(stored(*setting) == "default", reset) << name;
    }
  }
}

TEST(ClientRegistry, SetConfigDescribesEachSettingKeyInItsFirstHelpLine) {
  const auto descriptions = getParameterKeyToHelpDescription();
  EXPECT_EQ(descriptions.size(), 8u);
  EXPECT_EQ(descriptions.at("--format"), "Output format of commands.");
  for (const auto& [key, text] : descriptions) {
    EXPECT_EQ(key.rfind("--", 0), 0u) << key;
    EXPECT_EQ(text.find("Valid values"), std::string::npos) << key;
  }
}

}  // namespace
}  // namespace zorv::clientcommands
