#include "help/command_run_pages.h"

#include <gtest/gtest.h>

#include <string>

#include "terminal/testing/terminal_fixture.h"
#include "terminal/theme/style/terminal.h"
#include "terminal/theme/theme.h"

namespace zorv::help {
namespace {

class CommandRunPages : public testsupport::FixedTerminalTest {
 protected:
  void SetUp() override {
    FixedTerminalTest::SetUp();
    theme::SetTestTheme();
  }
};

// Error text only, no output, the closing status word shown.
void expectErrorPage(const result::RunResult& r, usererr::ExitCode exitCode,
                     const std::string& page) {
  EXPECT_EQ(r.ExitCode(), exitCode);
  EXPECT_FALSE(r.ExitCodeRenderingHidden());
  EXPECT_EQ(r.OutputText(), "");
  EXPECT_EQ(r.ErrorText(), page);
}

TEST_F(CommandRunPages, InvalidParameterShowsTheReasonAboveTheUsage) {
  command::Parameter id;
  id.Keys = {"--subaccount", "-sa"};
  id.Help.ValueSymbol = "ID";
  command::Parameter name;
  name.Positional = true;
  name.Optionality = "optional";
  name.Help.ValueSymbol = "NAME";
  name.Index = 1;
  command::Definition d;
  d.Parameters = {{"subaccount", id}, {"name", name}};
  const command::Execution e("list", "accounts/subaccount", false, d);

  expectErrorPage(BuildInvalidParameterHelp("Unknown parameter: --colour", e),
                  usererr::ExitCode::Error,
                  "<Text>Unknown parameter: --colour</Text>\n"
                  "<Text></Text>\n"
                  "<Info><Text>Usage: <Text><Code>zorv</Code> [OPTIONS] list</Text></Text> "
                  "accounts/subaccount --subaccount ID <Text>[NAME]</Text></Info>");
}

TEST_F(CommandRunPages, InvalidParameterOfADiscontinuedCommandShowsItsNotice) {
  command::Definition d;
  d.Compatibility = {"discontinued", command::CompatibilityKind::Discontinued, "Gone."};
  const command::Execution e("list", "accounts/subaccount", false, d);
  expectErrorPage(BuildInvalidParameterHelp("Missing value", e), usererr::ExitCode::Error,
                  "<Text>Missing value</Text>\n"
                  "<Text></Text>\n"
                  "<Info><Text>Usage: This command is not available for your client.</Text>\n"
                  "<Text></Text>\n"
                  "<Info>Gone.</Info></Info>");
}

TEST_F(CommandRunPages, NotLoggedIn) {
  expectErrorPage(BuildNotLoggedInError(), usererr::ExitCode::Failed,
                  "<Text>You are currently not logged in.</Text>\n"
                  "<Text></Text>\n"
                  "<Box>Tips:\n"
                  "    To log in to a global account of Ostrel ZORV, use '<Code>zorv</Code> "
                  "<Code>login</Code>'. For help on login, use '<Code>zorv help</Code> "
                  "<Code>login</Code>'.\n"
                  "    To display general help, use '<Code>zorv help</Code>'.</Box>");
}

TEST_F(CommandRunPages, ExperimentalCommandNotEnabled) {
  expectErrorPage(BuildExperimentalCommandNotEnabledHelp(), usererr::ExitCode::Failed,
                  "<Error>This command is marked as 'experimental' and is disabled by "
                  "default.</Error>\n"
                  "<Text></Text>\n"
                  "<Text>Use 'zorv set config --commands.experimental true' to enable "
                  "experimental commands.</Text>");
}

TEST_F(CommandRunPages, UnstyledExperimentalNoticeHasNoIcon) {
  theme::SetTheme("none");
  EXPECT_EQ(BuildExperimentalCommandNotEnabledHelp().ErrorText(),
            "This command is marked as 'experimental' and is disabled by default.\n"
            "\n"
            "Use 'zorv set config --commands.experimental true' to enable experimental commands.");
}

}  // namespace
}  // namespace zorv::help
