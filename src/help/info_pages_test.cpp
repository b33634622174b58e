#include "help/info_pages.h"

#include <gtest/gtest.h>

#include <string>

#include "help/links.h"
#include "protocol/scripted_transport.h"
#include "run/fixture_for_test.h"
#include "storage/configuration/configuration.h"
#include "storage/configuration/fixture_for_test.h"
#include "support/client/client.h"
#include "support/options/options.h"
#include "terminal/theme/theme.h"

namespace zorv::help {
namespace {

class InfoPages : public configuration::testing::ConfigurationTest {
 protected:
  void SetUp() override {
    theme::SetTestTheme();
    options::ResetForTest();
    ASSERT_EQ(loadAsThisBuild(), std::nullopt);
    readWriter().SetServerURL("https://cli.test.example");
  }
  void TearDown() override {
    theme::SetTheme("none");
    options::ResetForTest();
  }

  static std::string head() {
    return "<Title>" + client::ProductAndVersion() +
           "</Title>\n<Text></Text>\n<Text>Usage: <Code>zorv</Code> [OPTIONS] ACTION "
           "GROUP/OBJECT PARAMS</Text>\n<Text></Text>\n";
  }
  static std::string documentationAndTips(const std::string& firstTip) {
    const std::string zorv = "<Code>zorv</Code>";
    return "<Text></Text>\n<Text>Documentation:</Text>\n"
           "<BulletPoint>    Command Reference: <Link>" +
           std::string(kCommandReferenceLink) +
           "</Link></BulletPoint>\n"
           "<BulletPoint>    Get Started: <Link>" +
           std::string(kGettingStartedLink) +
           "</Link></BulletPoint>\n"
           "<BulletPoint>    Concepts and How-Tos: <Link>" +
           std::string(kConceptsHowToLink) +
           "</Link></BulletPoint>\n"
           "<Text></Text>\n<Box>Tips:\n    " +
           firstTip + "\n    To provide feedback about the zorv CLI, use '" + zorv +
           " <Code>feedback</Code>' to open our survey.\n"
           "    To display general help, use '<Code>zorv help</Code>'.</Box>";
  }

  protocol::ScriptedTransport server_;

  run::testing::ContextForTest context_{server_};
};

const std::string kTargetTip =
    "Commands are executed in the target, unless specified otherwise using a parameter. To "
    "change the target, use '<Code>zorv</Code> <Code>target</Code>'.";
const std::string kLoginTip =
    "To log in to a global account of Ostrel ZORV, use '<Code>zorv</Code> <Code>login</Code>'. "
    "For help on login, use '<Code>zorv help</Code> <Code>login</Code>'.";

TEST_F(InfoPages, OverviewTipsDependOnTheLogin) {
  const result::RunResult loggedIn = BuildInfo(context_.over(readWriter()));
  EXPECT_EQ(loggedIn.ExitCode(), usererr::ExitCode::Ok);
  EXPECT_TRUE(loggedIn.ExitCodeRenderingHidden());
  EXPECT_EQ(loggedIn.ErrorText(), "");
  EXPECT_EQ(loggedIn.OutputText(), head() + documentationAndTips(kTargetTip));

  EXPECT_EQ(BuildInfoWithLoginHint(context_.over(readWriter())).OutputText(),
            head() + documentationAndTips(kLoginTip));
  EXPECT_TRUE(server_.Sent().empty()) << "without --info the server is not asked";
}

TEST_F(InfoPages, InfoOptionPutsTheClientInformationBetweenUsageAndDocumentation) {
  options::RunOptions.Info = true;
  server_.Fail("connection refused");  // the catalogue refresh fails: the cache is shown
  const result::RunResult page = BuildInfoWithLoginHint(context_.over(readWriter()));
  const std::string configLine = "Configuration:" + std::string(35 - 14, ' ') + configPath();
  EXPECT_EQ(page.OutputText(),
            head() +
                "<Info>CLI server URL:                    https://cli.test.example (server "
                "vUNKNOWN)</Info>\n"
                "<Info>" +
                configLine +
                "</Info>\n"
                "<Info></Info>\n"
                "<Info>You are currently not logged in.</Info>\n" +
                documentationAndTips(kLoginTip));
  EXPECT_FALSE(server_.Sent().empty()) << "--info refreshes the catalogue";
}

TEST_F(InfoPages, VersionIsTheProductLine) {
  const result::RunResult version = BuildVersionInfo();
  EXPECT_EQ(version.ExitCode(), usererr::ExitCode::Ok);
  EXPECT_TRUE(version.ExitCodeRenderingHidden());
  EXPECT_EQ(version.OutputText(), client::ProductAndVersion());
}

}  // namespace
}  // namespace zorv::help
