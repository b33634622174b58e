#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "client_state.h"
#include "harness.h"

namespace zorv::e2e::clientcommands {
namespace {

const char kTip[] = "To see current values, use 'zorv list config'.";

struct SettingRow {
  std::string key;
  std::string defaultValue;
  std::string validValues;
};

const std::vector<SettingRow> kSettings = {
    {"--format", "text", "Valid values: text (default), json."},
    {"--verbose", "false", "Valid values: false (default), true."},
    {"--login.sso", "none", "Valid values: none (default), browser, manual."},
    {"--login.securestore", "true", "Valid values: true (default), false."},
    {"--login.showglobalaccounts", "false", "Valid values: false (default), true."},
    {"--target.hierarchy", "false", "Valid values: false (default), true."},
    {"--theme", "default", "Valid values: default (default), none."},
    {"--commands.experimental", "false", "Valid values: false (default), true."},
};

class ConfigE2E : public ::testing::Test {
 protected:
  void SetUp() override { ZORV_SKIP_UNLESS_DISPATCHED({"list", "config"}); }
  RunOutput zorv(const std::vector<std::string>& args) { return RunZorv(home_, args); }
  // 'zorv list config' on a terminal wide enough that no table cell wraps;
  // the screen text with plain line ends.
  // The table of `list config`, with `options` in front of the action.
  std::string listConfig(const std::vector<std::string>& options = {}) {
    std::vector<std::string> args = options;
    args.insert(args.end(), {"list", "config"});
    PtySession session(ZorvBinary(), args, home_.Env(), 250);
    EXPECT_EQ(session.Wait(), 0);
    std::string screen = session.Output();
    for (size_t at = 0; (at = screen.find("\r\n", at)) != std::string::npos;) screen.erase(at, 1);
    return screen;
  }
  std::string config() const { return ReadFile(home_.ConfigFile()); }

  TempHome home_;
};

// The table line that starts with the key.
std::string rowOf(const std::string& table, const std::string& key) {
  size_t at = table.find(" " + key + " ");
  if (at == std::string::npos) return "";
  const size_t start = table.rfind('\n', at) + 1;
  return table.substr(start, table.find('\n', at) - start);
}

// The text of the value column (the second cell) of a table line.
std::string valueCell(const std::string& row) {
  const std::string bar = "│";
  size_t first = row.find(bar);
  if (first == std::string::npos) return "";
  size_t second = row.find(bar, first + bar.size());
  size_t third = second == std::string::npos ? second : row.find(bar, second + bar.size());
  if (third == std::string::npos) return "";
  std::string cell = row.substr(second + bar.size(), third - second - bar.size());
  cell.erase(0, cell.find_first_not_of(' '));
  cell.erase(cell.find_last_not_of(' ') + 1);
  return cell;
}

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

TEST_F(ConfigE2E, ListShowsEverySettingInOrderWithDefaultsMarked) {
  const RunOutput piped = zorv({"list", "config"});
  EXPECT_EQ(piped.exitCode, 0) << piped.err;
  EXPECT_NE(piped.out.find("--login.showglobalaccounts"), std::string::npos) << piped.out;

  const std::string table = listConfig();
  for (const char* header : {"Config Parameter", "Current Value", "Description"}) {
    EXPECT_NE(upper(table).find(upper(header)), std::string::npos) << table;
  }
  size_t previous = 0;
  for (const SettingRow& setting : kSettings) {
    const std::string row = rowOf(table, setting.key);
    ASSERT_FALSE(row.empty()) << setting.key << "\n" << table;
    EXPECT_EQ(valueCell(row), setting.defaultValue + " (default)") << row;
    EXPECT_NE(row.find(setting.validValues), std::string::npos) << row;
    EXPECT_GT(table.find(row), previous) << row;
    previous = table.find(row);
  }
  EXPECT_NE(rowOf(table, "--format").find("Output format of commands. Valid values:"),
            std::string::npos);
  // The secure store is named for every system, the Secret Service of Linux too.
  EXPECT_NE(rowOf(table, "--login.securestore")
                .find("the operating system's secure store: macOS Keychain, Windows Credential "
                      "Manager, or the Secret Service on Linux"),
            std::string::npos)
      << rowOf(table, "--login.securestore");
}

TEST_F(ConfigE2E, SetChangesTheFileAndPrintsOnlyTheTip) {
  ASSERT_EQ(zorv({"--version"}).exitCode, 0);  // creates the configuration
  const RunOutput set = zorv({"set", "config", "--format", "json", "--verbose", "yes"});
  EXPECT_EQ(set.exitCode, 0) << set.err;
  EXPECT_EQ(set.out, "");
  EXPECT_NE(set.err.find(kTip), std::string::npos) << set.err;
  EXPECT_NE(config().find(R"("format": "json")"), std::string::npos) << config();
  EXPECT_NE(config().find(R"("verbose": "true")"), std::string::npos) << config();

  // The stored JSON format makes the listing JSON; the option asks for the table.
  const RunOutput json = zorv({"list", "config"});
  EXPECT_EQ(json.out.rfind("[\n", 0), 0u) << json.out;
  const std::string table = listConfig({"--format", "text"});
  EXPECT_EQ(valueCell(rowOf(table, "--format")), "json");
  EXPECT_EQ(valueCell(rowOf(table, "--verbose")), "true");
  EXPECT_EQ(valueCell(rowOf(table, "--theme")), "default (default)");
}

TEST_F(ConfigE2E, BadSetAndResetCallsChangeNothing) {
  ASSERT_EQ(zorv({"--version"}).exitCode, 0);
  const std::string before = config();
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"set", "config"}, "Invalid command. Provide at least one parameter."},
      {{"set", "config", "--format", "xml"},
       "'xml' is not a valid value for --format. Valid values are: text, json"},
      {{"set", "config", "--verbose", "maybe"},
       "Value 'maybe' for parameter --verbose is not of type boolean"},
      {{"set", "config", "--colour", "red"}, "Unknown parameter: --colour"},
      {{"reset", "config"}, "Invalid command. Provide either individual settings or '--all'."},
      {{"reset", "config", "--all", "--format"},
       "Invalid command. Provide either individual settings or '--all'."},
      {{"reset", "config", "--format", "false"},
       "Invalid command. Provide either individual settings or '--all'."},
  };
  for (const Case& c : cases) {
    const RunOutput r = zorv(c.args);
    EXPECT_EQ(r.exitCode, 1) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(config(), before) << c.message;
  }
}

TEST_F(ConfigE2E, ResetPutsSettingsBackToTheirDefaults) {
  // (A format of json would silence the error stream of successful runs.)
  ASSERT_EQ(zorv({"set", "config", "--target.hierarchy", "true", "--theme", "none", "--login.sso",
                  "browser", "--commands.experimental", "true"})
                .exitCode,
            0);
  const RunOutput one = zorv({"reset", "config", "--theme"});
  EXPECT_EQ(one.exitCode, 0) << one.err;
  EXPECT_EQ(one.out, "");
  EXPECT_NE(one.err.find(kTip), std::string::npos) << one.err;
  EXPECT_NE(config().find(R"("theme": "default")"), std::string::npos) << config();
  EXPECT_NE(config().find(R"("target.hierarchy": "true")"), std::string::npos) << config();

  const RunOutput all = zorv({"reset", "config", "--all"});
  EXPECT_EQ(all.exitCode, 0) << all.err;
  for (const char* key : {"target.hierarchy", "login.sso", "commands.experimental", "theme"}) {
    EXPECT_NE(config().find("\"" + std::string(key) + "\": \"default\""), std::string::npos)
        << key << "\n"
        << config();
  }
  const std::string table = listConfig();
  for (const SettingRow& setting : kSettings) {
    EXPECT_EQ(valueCell(rowOf(table, setting.key)), setting.defaultValue + " (default)");
  }
}

}  // namespace
}  // namespace zorv::e2e::clientcommands
