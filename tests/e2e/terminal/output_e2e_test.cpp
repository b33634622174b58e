#include <gtest/gtest.h>

#include "support/json/json.h"
#include "terminal_session.h"

namespace zorv::e2e::terminal {
namespace {

class OutputE2E : public LoggedInTest {
 protected:
  RunOutput zorv(const std::vector<std::string>& args) { return RunZorv(home_, args); }
  // Runs a bash script in the home; the function zorv runs the binary.
  RunOutput shell(const std::string& script) {
    return RunProgram("/bin/bash", {"-c", "zorv() { \"$ZORV\" \"$@\"; }; " + script},
                      home_.Env({{"ZORV", ZorvBinary()}}));
  }
};

// Bytes a terminal would execute: C0 controls other than line feed and tab,
// DEL, and the right-to-left override.
bool holdsControls(const std::string& text) {
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7f) return true;
  }
  return text.find("\xe2\x80\xae") != std::string::npos;
}

const std::string kHostileName =
    "\x1b]0;owned\x07"
    "Evil\x1b[2J\r\xe2\x80\xae"
    "offline";
const std::string kShownName = R"(\u001b]0;owned\u0007Evil\u001b[2J\u000d\u202eoffline)";

// A fault rule that answers every command with the action with `body`.
std::string bodyRule(const std::string& action, const json::Value& body) {
  json::Value rule = json::Value::MakeObject();
  rule["path"] = "/command/*?" + action;
  rule["count"] = 0;
  rule["body"] = json::Write(body);
  return json::Write(rule);
}

TEST_F(OutputE2E, TextFromTheServerIsShownNotExecuted) {
  json::Value subaccount = json::Value::MakeObject();
  subaccount["guid"] = "g-1";
  subaccount["displayName"] = kHostileName;
  subaccount["region"] = "eu10";
  json::Value list = json::Value::MakeObject();
  list["value"] = json::Value(json::Value::Array{subaccount});
  LoggedIn::Fault(bodyRule("list", list));
  LoggedIn::Fault(bodyRule("get", subaccount));

  const RunOutput table = zorv({"list", "accounts/subaccount"});
  EXPECT_EQ(table.exitCode, 0) << table.err;
  EXPECT_FALSE(holdsControls(table.out)) << table.out;
  // In a cell the carriage return is a blank, as every line break there.
  std::string cell = kShownName;
  cell.replace(cell.find(R"(\u000d)"), 6, " ");
  EXPECT_NE(table.out.find(cell), std::string::npos) << table.out;
  // The columns after the name line up: widths are measured on what is shown.
  const size_t header = table.out.find("Subdomain");
  const size_t row = table.out.find('\n', table.out.find("g-1"));
  ASSERT_NE(header, std::string::npos);
  EXPECT_EQ(table.out.rfind("eu10", row) - table.out.rfind('\n', row - 1) - 1,
            table.out.find("Region") - table.out.rfind('\n', header) - 1)
      << table.out;

  const RunOutput object = zorv({"get", "accounts/subaccount", kTrialSubaccount});
  EXPECT_EQ(object.exitCode, 0) << object.err;
  EXPECT_FALSE(holdsControls(object.out)) << object.out;
  EXPECT_NE(object.out.find("Display name: " + kShownName), std::string::npos) << object.out;

  // JSON output keeps its meaning: the escapes decode to the server's text.
  const RunOutput asJson = zorv({"--format", "json", "list", "accounts/subaccount"});
  EXPECT_EQ(asJson.exitCode, 0) << asJson.err;
  EXPECT_FALSE(holdsControls(asJson.out)) << asJson.out;
  auto decoded = json::Parse(asJson.out);
  ASSERT_TRUE(decoded.ok()) << asJson.out;
  EXPECT_EQ(decoded->Members()["value"].Items()[0].Members()["displayName"].AsString(),
            kHostileName);
}

TEST_F(OutputE2E, ErrorTextsShowTheTypedWordsNotExecuted) {
  const RunOutput r = zorv({"list", "accounts/subaccount", "--bad\x1b[2J\x07"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_FALSE(holdsControls(r.err)) << r.err;
  EXPECT_NE(r.err.find(R"(Unknown parameter: --bad\u001b[2J\u0007)"), std::string::npos) << r.err;
  const RunOutput action = zorv({"li\x1b]0;x\x07st", "accounts/subaccount"});
  EXPECT_FALSE(holdsControls(action.out + action.err)) << action.out << action.err;
}

TEST_F(OutputE2E, TheJwtNeverReachesTheTrace) {
  const std::string token = "eyJhbGciOiJSUzI1NiJ9.c2VjcmV0LXRva2Vu.c2lnbmF0dXJl";
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"--verbose", "login", "--url", LoggedIn::Server().URL(), "--jwt", token, "--idp",
            "corp-idp"},
           {"--verbose", "login", "--url", LoggedIn::Server().URL(), "--jwt=" + token, "--idp",
            "corp-idp"}}) {
    const RunOutput r = zorv(args);
    EXPECT_NE(r.err.find("running with arguments"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(token), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find(token), std::string::npos) << r.out;
  }
}

TEST_F(OutputE2E, AFailedWriteOnStandardOutputIsAnError) {
  for (const std::string command : {"zorv --version", "zorv list accounts/subaccount"}) {
    const RunOutput r = shell(command + " > /dev/full");
    EXPECT_EQ(r.exitCode, 1) << command << "\n" << r.err;
    EXPECT_NE(r.err.find("Writing to standard output failed: No space left on device"),
              std::string::npos)
        << command << "\n"
        << r.err;
  }
  // The status word tells the same (the version line shows none).
  EXPECT_NE(shell("zorv list accounts/subaccount > /dev/full").err.find("ERROR"),
            std::string::npos);
  // A reader that went away ends the output quietly, as before.
  const RunOutput closed =
      shell("{ sleep 0.3; zorv list accounts/subaccount; } | true; echo \"rc=${PIPESTATUS[0]}\"");
  EXPECT_NE(closed.out.find("rc=0"), std::string::npos) << closed.out << closed.err;
  EXPECT_EQ(closed.err.find("Writing to standard output failed"), std::string::npos) << closed.err;
}

// Under AddressSanitizer the shadow memory needs more address space than
// any sensible limit.
constexpr const char* kAddressSpaceLimit = kBuiltWithAddressSanitizer ? "" : "ulimit -v 4000000; ";

TEST_F(OutputE2E, AFileArgumentFromAnEndlessSourceStopsAtTheLimit) {
  // Without the limit, reading would stop only when memory runs out.
  const RunOutput r = shell(std::string(kAddressSpaceLimit) +
                            "zorv create accounts/directory --display-name D "
                            "--custom-properties /dev/zero");
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_NE(r.err.find("Value of parameter --custom-properties exceeds the maximum allowed "
                       "length of 67,108,864 bytes."),
            std::string::npos)
      << r.err;
}

}  // namespace
}  // namespace zorv::e2e::terminal
