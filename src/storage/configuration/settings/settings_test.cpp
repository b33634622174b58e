#include "storage/configuration/settings/settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zorv::configuration::settings {
namespace {

TEST(Settings, Definitions) {
  struct Row {
    const Setting& setting;
    std::string parameterKey, persistenceKey, parameterName, type, defaultValue, validValueInfo;
  };
  const std::vector<Row> rows = {
      {Format, "--format", "format", "format", "enum", "text",
       "Valid values: text (default), json."},
      {Verbose, "--verbose", "verbose", "verbose", "boolean", "false",
       "Valid values: false (default), true."},
      {LoginSSO, "--login.sso", "login.sso", "loginsso", "enum", "none",
       "Valid values: none (default), browser, manual."},
      {LoginSecureStore, "--login.securestore", "login.securestore", "loginsecurestore", "boolean",
       "true", "Valid values: true (default), false."},
      {LoginShowGlobalAccounts, "--login.showglobalaccounts", "login.showglobalaccounts",
       "loginshowglobalaccounts", "boolean", "false", "Valid values: false (default), true."},
      {TargetHierarchy, "--target.hierarchy", "target.hierarchy", "targethierarchy", "boolean",
       "false", "Valid values: false (default), true."},
      {Theme, "--theme", "theme", "theme", "enum", "default",
       "Valid values: default (default), none."},
      {ExperimentalCommands, "--commands.experimental", "commands.experimental",
       "experimentalCommands", "boolean", "false", "Valid values: false (default), true."},
  };
  Init();
  const auto& all = Settings();
  ASSERT_EQ(all.size(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    const Setting& s = rows[i].setting;
    SCOPED_TRACE(rows[i].parameterKey);
    EXPECT_EQ(all[i], &s) << "settings are listed in index order";
    EXPECT_EQ(s.Index(), static_cast<int>(i));
    EXPECT_EQ(s.ParameterKey(), rows[i].parameterKey);
    EXPECT_EQ(s.PersistenceKey(), rows[i].persistenceKey);
    EXPECT_EQ(s.ParameterName(), rows[i].parameterName);
    EXPECT_EQ(s.Type(), rows[i].type);
    EXPECT_EQ(s.DefaultValue(), rows[i].defaultValue);
    EXPECT_EQ(s.GetValidValueInfo(), rows[i].validValueInfo);
    EXPECT_FALSE(s.Hidden());
    EXPECT_TRUE(s.ValidateValue(s.DefaultValue(), false).ok()) << "the default is valid";
  }
  EXPECT_EQ(LoginSSO.AllowedEnumValues(), (std::vector<std::string>{"none", "browser", "manual"}));
  EXPECT_EQ(Unknown.Index(), -1);
  EXPECT_EQ(Unknown.ParameterKey(), "");
  EXPECT_EQ(Unknown.DefaultValue(), "");
  EXPECT_EQ(Unknown.Type(), "boolean");
}

TEST(Settings, ValidateValue) {
  struct Case {
    const Setting& setting;
    std::string value;
    bool normalize;
    std::string want;  // the accepted value, or the error message
  };
  const std::vector<Case> cases = {
      {Verbose, "yes", true, "true"},
      {Verbose, "0", true, "false"},
      {Verbose, "true", false, "true"},
      {Verbose, "yes", false,
       "'yes' is not a valid value for --verbose. Valid values are: false, true"},
      {Verbose, "on", true,
       "'on' is not a valid value for --verbose. Valid values are: false, true"},
      {Verbose, "", true, "'' is not a valid value for --verbose. Valid values are: false, true"},
      {LoginSecureStore, "maybe", true,
       "'maybe' is not a valid value for --login.securestore. Valid values are: true, false"},
      {Format, "JSON", true, "json"},
      {Format, "Text", true, "text"},
      {Format, "json", false, "json"},
      {Format, "JSON", false,
       "'JSON' is not a valid value for --format. Valid values are: text, json"},
      {Format, "json ", true,
       "'json ' is not a valid value for --format. Valid values are: text, json"},
      {LoginSSO, "Browser", true, "browser"},
      {LoginSSO, "sso", true,
       "'sso' is not a valid value for --login.sso. Valid values are: none, browser, manual"},
      {Theme, "NONE", true, "none"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting.ParameterKey() + " " + c.value);
    const usererr::Result<std::string> got = c.setting.ValidateValue(c.value, c.normalize);
    if (got.ok()) {
      EXPECT_EQ(*got, c.want);
    } else {
      EXPECT_EQ(got.error().Message(), c.want);
      EXPECT_EQ(got.error().ExitCode(), usererr::ExitCode::Error);
    }
  }
}

TEST(Settings, NormalizeBooleanValueAcceptsExactlyItsSpellings) {
  for (const char* v : {"1", "t", "T", "y", "Y", "true", "True", "TRUE", "yes", "Yes", "YES"}) {
    const auto r = NormalizeBooleanValue(v);
    ASSERT_TRUE(r.ok()) << v;
    EXPECT_TRUE(*r) << v;
  }
  for (const char* v : {"0", "f", "F", "n", "N", "false", "False", "FALSE", "no", "No", "NO"}) {
    const auto r = NormalizeBooleanValue(v);
    ASSERT_TRUE(r.ok()) << v;
    EXPECT_FALSE(*r) << v;
  }
  for (const char* v : {"on", "off", "TRue", " true", "true ", "", "2", "yES", "tru"}) {
    const auto r = NormalizeBooleanValue(v);
    ASSERT_FALSE(r.ok()) << v;
    EXPECT_EQ(r.error().Message(), "Value '" + std::string(v) + "' is not of type boolean");
  }
}

TEST(Settings, Lookups) {
  auto [sso, found] = ByPersistenceKey("login.sso");
  EXPECT_TRUE(found);
  EXPECT_EQ(&sso, &LoginSSO);
  for (const char* key : {"loginsso", "Login.SSO", "--login.sso", ""}) {
    auto [s, f] = ByPersistenceKey(key);
    EXPECT_FALSE(f) << key;
    EXPECT_EQ(&s, &Unknown) << key;
  }

  const auto byName = ByParameterName("loginsso");
  ASSERT_TRUE(byName.ok());
  EXPECT_EQ(*byName, &LoginSSO);
  const auto experimental = ByParameterName("experimentalCommands");
  ASSERT_TRUE(experimental.ok());
  EXPECT_EQ(*experimental, &ExperimentalCommands);
  for (const char* name : {"login.sso", "LOGINSSO", "experimentalcommands", ""}) {
    const auto r = ByParameterName(name);
    ASSERT_FALSE(r.ok()) << name;
    EXPECT_EQ(r.error().Message(),
              "No setting is associated with parameter name " + std::string(name));
    EXPECT_EQ(r.error().ExitCode(), usererr::ExitCode::Error);
  }
}

}  // namespace
}  // namespace zorv::configuration::settings
