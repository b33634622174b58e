#include <gtest/gtest.h>

#include "help/blocks.h"
#include "help/invalid_option_help.h"
#include "help/links.h"
#include "help/reusable_texts.h"
#include "support/client/client.h"
#include "terminal/testing/terminal_fixture.h"
#include "terminal/theme/style/terminal.h"
#include "terminal/theme/theme.h"

namespace zorv::help {
namespace {

class HelpTest : public testsupport::FixedTerminalTest {};

TEST_F(HelpTest, ReusableTextsCarryTheirStyles) {
  theme::SetTestTheme();
  const reusableTexts t = makeReusableTexts();
  const std::string zorv = "<Code>zorv</Code>";
  const std::string help = "<Code>zorv help</Code>";
  const std::string reference = "<Link>" + std::string(kCommandReferenceLink) + "</Link>";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {t.ZorvHelpDirective, help},
      {t.ZorvExecutableName, zorv},
      {t.Usage, "Usage: " + zorv + " [OPTIONS] ACTION GROUP/OBJECT PARAMS"},
      {t.TargetHelpHint,
       "Commands are executed in the target, unless specified otherwise using a parameter. To "
       "change the target, use '" +
           zorv + " <Code>target</Code>'."},
      {t.FeedbackHint, "To provide feedback about the zorv CLI, use '" + zorv +
                           " <Code>feedback</Code>' to open our survey."},
      {t.LoginHint, "To log in to a global account of Ostrel ZORV, use '" + zorv +
                        " <Code>login</Code>'. For help on login, use '" + help +
                        " <Code>login</Code>'."},
      {t.GeneralHelpHeader,
       "<Info>Each GROUP contains multiple OBJECTS, on which you can perform ACTIONS.</Info>"},
      {t.GeneralHelpHint, "To display general help, use '" + help + "'."},
      {t.ShowHelpHint,
       "Use '" + help + "' for syntax instructions or check the command reference: " + reference},
      {t.HelpExampleCmdHeader, "Example of command-specific help:"},
      {t.CompatibleMarker + "|" + t.CompatibleMarkerWithIndent, "*|   *"},
      {t.NotSupportedMarker + "|" + t.NotSupportedMarkerWithIndent, "**|  **"},
      {t.Documentation, "Documentation:"},
      {t.CommandReference, "Command Reference: " + reference},
      {t.GettingStarted, "Get Started: <Link>" + std::string(kGettingStartedLink) + "</Link>"},
      {t.ConceptsHowTo,
       "Concepts and How-Tos: <Link>" + std::string(kConceptsHowToLink) + "</Link>"},
      {t.ObjectHelpExampleHeader, "Example command:"},
  };
  for (const auto& [got, want] : cases) EXPECT_EQ(got, want);
}

TEST_F(HelpTest, TitleAndUsage) {
  theme::SetTestTheme();
  Lines lines;
  printerTitleAndUsage(lines, "Usage: u");
  EXPECT_EQ(printer::SPrintln(lines), "<Title>" + client::ProductAndVersion() +
                                          "</Title>\n<Text></Text>\n<Text>Usage: u</Text>\n"
                                          "<Text></Text>");
}

TEST_F(HelpTest, InvalidOptionPage) {
  theme::SetTheme("none");
  const result::RunResult r = BuildInvalidClientOptionHelp("--colour", "Unknown option");
  EXPECT_EQ(r.ExitCode(), usererr::ExitCode::Error);
  EXPECT_FALSE(r.ExitCodeRenderingHidden());
  EXPECT_EQ(r.OutputText(), "");
  const std::string rule =
      " -----------+------------------------------------------------------------------ ";
  EXPECT_EQ(
      r.ErrorText(),
      "Unknown option: --colour\n"
      "\n"
      "Usage: zorv [OPTIONS] ACTION GROUP/OBJECT PARAMS\n"
      "\n"
      "Options:\n" +
          rule +
          "\n"
          "  Option      Description                                                       \n" +
          rule +
          "\n"
          "  --config    Specify location of configuration file                            \n"
          "  --format    Change output format. Valid values: text (default), json          \n"
          "  --help      Display help                                                      \n"
          "  --info      Show version and current context                                  \n"
          "  --jq        Print the results of a jq expression on the JSON output           \n"
          "  --verbose   Print tracing information for support                             \n"
          "  --version   Display version information                                       \n" +
          rule +
          "\n"
          "Use 'zorv help' for syntax instructions or check the command reference: " +
          std::string(kCommandReferenceLink));
}

}  // namespace
}  // namespace zorv::help
