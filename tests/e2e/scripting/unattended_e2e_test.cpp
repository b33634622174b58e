#include <gtest/gtest.h>

#include "scripting_fixture.h"

namespace zorv::e2e::scripting {
namespace {

constexpr char kPlayground[] = "be0f2bec-4c8f-484d-922e-608766373fcb";

using UnattendedE2E = ScriptingE2E;

// A question that meets the end of standard input (nothing piped in, no
// terminal) keeps its error and exit code and names what answers it.
TEST_F(UnattendedE2E, AQuestionWithoutAnAnswerNamesTheParameter) {
  struct Case {
    std::vector<std::string> args;
    std::optional<std::string> input;
    std::string error;
    std::string parameter;
  } cases[] = {
      {{"login", "--url", URL()},
       std::nullopt,
       "Reading input failed: EOF",
       "give the value with '--user'"},
      {{"login", "--url", URL(), "--password-stdin"},
       std::string(kAlicePassword) + "\n",
       "Reading input failed: EOF",
       "give the value with '--user'"},
      {{"login", "--url", URL(), "--user", "alice"},
       "",
       "Sorry. Interactive password input is not supported in the current shell. Try 'zorv login "
       "--sso' or use a different shell.",
       "give the value with '--password-stdin'"},
      {{"login"}, std::nullopt, "Reading input failed: EOF", "give the value with '--url'"},
      {{"delete", "accounts/subaccount", kPlayground},
       std::nullopt,
       "Reading input failed: EOF",
       "give the value with '--confirm'"},
  };
  for (const Case& c : cases) {
    const RunOutput r = Zorv(c.args, {}, c.input);
    EXPECT_EQ(r.exitCode, 1) << c.parameter << "\n" << r.err;
    EXPECT_NE(r.err.find(c.error + "\n\nTip:\n    No terminal can answer this question: " +
                         c.parameter + "."),
              std::string::npos)
        << r.err;
  }
  // Nothing was deleted.
  EXPECT_EQ(Zorv({"get", "accounts/subaccount", kPlayground}).exitCode, 0);
}

TEST_F(UnattendedE2E, TheGlobalAccountChoiceNamesTheSubdomain) {
  ASSERT_EQ(Zorv({"set", "config", "--login.showglobalaccounts", "true"}).exitCode, 0);
  const RunOutput r = Zorv({"login", "--url", URL(), "--user", "alice", "--password-stdin"}, {},
                           std::string(kAlicePassword) + "\n");
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_NE(r.err.find("Reading input failed: EOF\n\nTip:\n    You can try to log in providing a "
                       "value for parameter '--subdomain'."),
            std::string::npos)
      << r.err;
  // Given on the command line, it is not asked for.
  const RunOutput given = Zorv({"login", "--url", URL(), "--user", "alice", "--password-stdin",
                                "--subdomain", "ostrel-demo"},
                               {}, std::string(kAlicePassword) + "\n");
  EXPECT_EQ(given.exitCode, 0) << given.err;
}

TEST_F(UnattendedE2E, AtATerminalTheQuestionIsAskedAsBefore) {
  PtySession session(ZorvBinary(), {"delete", "accounts/subaccount", kPlayground}, home_.Env());
  ASSERT_TRUE(session.Expect("Do you really want to delete subaccount")) << session.Output();
  ASSERT_TRUE(session.WaitForRawMode());
  session.Send("\x04");  // Ctrl+D: end of input at a terminal cancels
  EXPECT_EQ(session.Wait(), 3) << session.Output();
  EXPECT_EQ(session.Output().find("No terminal can answer"), std::string::npos) << session.Output();
}

}  // namespace
}  // namespace zorv::e2e::scripting
