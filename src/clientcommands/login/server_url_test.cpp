#include "clientcommands/login/server_url.h"

#include <gtest/gtest.h>

#include "interactive/scripted_console_for_test.h"
#include "storage/configuration/mutable_configuration.h"

namespace zorv::login {
namespace {

TEST(SanitizeServerURLTest, KeepsSchemeHostAndPortOnly) {
  struct Case {
    std::string typed;
    std::string result;
  } cases[] = {
      {"cli.example.com", "https://cli.example.com"},
      {"cli.example.com/some/path", "https://cli.example.com"},
      {"localhost", "http://localhost"},
      {"CLI.Example.com:8443", "https://cli.example.com:8443"},
      {"localhost:8080", "http://localhost:8080"},
      {"localhost:8080/path", "http://localhost:8080"},
      {"https://user:secret@cli.example.com/path/more?query=1#part", "https://cli.example.com"},
      {"http://cli.example.com:8080", "http://cli.example.com:8080"},
      {"HTTPS://cli.example.com/", "https://cli.example.com"},
      {"https://cli.example.com:", "https://cli.example.com"},
      {"https://127.0.0.1:8443", "https://127.0.0.1:8443"},
      {"https://[::1]:8443/x", "https://[::1]:8443"},
  };
  for (const Case& c : cases) {
    usererr::Result<std::string> url = sanitizeServerURL(c.typed);
    ASSERT_TRUE(url.ok()) << c.typed << ": " << url.error().Message();
    EXPECT_EQ(*url, c.result) << c.typed;
  }
}

TEST(SanitizeServerURLTest, FailsForWhatIsNoServerURL) {
  struct Case {
    std::string typed;
    std::string message;
  } cases[] = {
      {"ftp://files.example.com", "Unsupported protocol: ftp"},
      {"https://", "CLI server URL does not have a host: https://"},
      {"https:cli.example.com", "CLI server URL does not have a host: https:cli.example.com"},
      {"", "CLI server URL does not have a host: "},
      {"/just/a/path", "CLI server URL does not have a host: /just/a/path"},
      {"cli.example.com:", "Unsupported protocol: cli.example.com"},
      {"https://cli.example.com:port", "CLI server URL is not valid: https://cli.example.com:port"},
      {"https://cli example.com", "CLI server URL is not valid: https://cli example.com"},
      {"https://cli.example.com/%zz", "CLI server URL is not valid: https://cli.example.com/%zz"},
      {"://cli.example.com", "CLI server URL is not valid: ://cli.example.com"},
      {"127.0.0.1:8443", "CLI server URL is not valid: 127.0.0.1:8443"},
      {"https://[::1:8443", "CLI server URL is not valid: https://[::1:8443"},
  };
  for (const Case& c : cases) {
    usererr::Result<std::string> url = sanitizeServerURL(c.typed);
    ASSERT_FALSE(url.ok()) << c.typed << " gave " << *url;
    EXPECT_EQ(url.error().Message(), c.message) << c.typed;
    EXPECT_EQ(url.error().ExitCode(), usererr::ExitCode::Failed) << c.typed;
  }
}

class DoGetServerURLTest : public ::testing::Test {
 protected:
  DoGetServerURLTest() {
    cfg_.file.SERVERURL = "https://current.example.com";
    cfg_.file.TRUSTEDURLS = std::vector<std::string>{"https://b.example.com", "a.example.com:9"};
  }
  configuration::mutableConfiguration cfg_;
};

TEST_F(DoGetServerURLTest, InteractiveChoiceIsNormalisedAndKeepsTrustedURLsSorted) {
  interactive::testing::ScriptedConsole console({"2"});
  ASSERT_EQ(DoGetServerURL(cfg_, true), std::nullopt);
  EXPECT_EQ(cfg_.ServerURL(), "https://a.example.com:9");
  EXPECT_EQ(cfg_.TrustedURLs(),
            (std::vector<std::string>{"a.example.com:9", "https://b.example.com"}));
  EXPECT_NE(console.Shown().find("(client v"), std::string::npos) << console.Shown();
}

TEST_F(DoGetServerURLTest, GivenURLIsNormalisedWithoutQuestion) {
  interactive::testing::ScriptedConsole console({});
  cfg_.SetServerURL("LocalHost:8080/path");
  ASSERT_EQ(DoGetServerURL(cfg_, false), std::nullopt);
  EXPECT_EQ(cfg_.ServerURL(), "http://localhost:8080");
  EXPECT_EQ(console.Shown(), "");

  cfg_.SetServerURL("ftp://x");
  usererr::MaybeError e = DoGetServerURL(cfg_, false);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->Message(), "Unsupported protocol: ftp");
  EXPECT_EQ(cfg_.ServerURL(), "ftp://x");
}

}  // namespace
}  // namespace zorv::login
