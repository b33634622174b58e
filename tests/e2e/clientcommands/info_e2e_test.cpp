#include <gtest/gtest.h>

#include <string>

#include "client_state.h"
#include "harness.h"

namespace zorv::e2e::clientcommands {
namespace {

const char kProductLine[] = "Ostrel ZORV command line interface (client v1.0.0)";

// The label in its 35-character column.
std::string label(const std::string& text) { return text + std::string(35 - text.size(), ' '); }

std::string serverVersion(const Sandbox& sandbox) {
  const HttpResponse config = HttpRequest("GET", sandbox.URL() + "/__sandbox/config");
  const std::string key = "\"serverVersion\":\"";
  const size_t at = config.body.find(key);
  if (at == std::string::npos) return "";
  const size_t start = at + key.size();
  return config.body.substr(start, config.body.find('"', start) - start);
}

class InfoE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sandbox_.Started()) << sandbox_.Banner();
    ZORV_SKIP_UNLESS_DISPATCHED({"--info"});
  }
  RunOutput zorv(const std::vector<std::string>& args) {
    return RunZorv(home_, args, {{"ZORV_DEFAULTSERVER", sandbox_.URL()}, {"NO_COLOR", "1"}});
  }

  TempHome home_;
  Sandbox sandbox_;
};

// The parts of the page, in order.
void expectInOrder(const std::string& page, const std::vector<std::string>& parts) {
  size_t at = 0;
  for (const std::string& part : parts) {
    const size_t found = page.find(part, at);
    EXPECT_NE(found, std::string::npos) << "missing after offset " << at << ": " << part << "\n"
                                        << page;
    if (found != std::string::npos) at = found + part.size();
  }
}

TEST_F(InfoE2E, NobodyLoggedInGetsTheClientInformationAndTheLoginHint) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"--info"}}) {
    const RunOutput r = zorv(args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    expectInOrder(
        r.out,
        {kProductLine, "Usage: zorv [OPTIONS] ACTION GROUP/OBJECT PARAMS",
         label("CLI server URL:") + sandbox_.URL() + " (server v" + serverVersion(sandbox_) + ")",
         label("Configuration:") + home_.ConfigFile(), "You are currently not logged in.",
         "Documentation:", "Command Reference: ", "Get Started: ", "Concepts and How-Tos: ",
         "Tips:", "To log in to a global account of Ostrel ZORV, use 'zorv login'.",
         "To provide feedback about the zorv CLI, use 'zorv feedback' to open our survey.",
         "To display general help, use 'zorv help'."});
    EXPECT_EQ(r.out.find("User:"), std::string::npos);
    EXPECT_EQ(r.out.find("Current target:"), std::string::npos);
    EXPECT_EQ(r.err.find("OK"), std::string::npos) << "the info page has no status line";
  }
}

TEST_F(InfoE2E, ALoggedInUserSeesUserTargetAndTheTargetTip) {
  const Login login =
      PrepareLogin(home_, sandbox_, "bob", "Sandbox-Bob-1", "ostrel-demo", "Ostrel Demo");
  const RunOutput r = zorv({"--info"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  expectInOrder(r.out, {kProductLine, label("CLI server URL:") + sandbox_.URL(),
                        label("User:") + login.mail + " at " + login.issuer,
                        label("Configuration:") + home_.ConfigFile(),
                        "Current target:", " Ostrel Demo (global account, subdomain: ostrel-demo)",
                        "Documentation:", "Tips:", "Commands are executed in the target",
                        "To change the target, use 'zorv target'.", "zorv feedback",
                        "To display general help, use 'zorv help'."});
  EXPECT_EQ(r.out.find("not logged in"), std::string::npos);
  EXPECT_EQ(r.out.find("To log in"), std::string::npos);
  EXPECT_EQ(r.out.find(login.sessionID), std::string::npos);
  EXPECT_EQ(r.err.find(login.sessionID), std::string::npos);
}

TEST_F(InfoE2E, AnUnreachableServerShowsAnUnknownServerVersion) {
  TempHome home;
  const RunOutput r = RunZorv(home, {"--info", "--verbose"},
                              {{"ZORV_DEFAULTSERVER", "http://127.0.0.1:9"}, {"NO_COLOR", "1"}});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find(label("CLI server URL:") + "http://127.0.0.1:9 (server vUNKNOWN)"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.err.find("Failed to update server info. Displaying info from cache."),
            std::string::npos)
      << r.err;
}

TEST_F(InfoE2E, VersionCommandAndOptionPrintTheProductLine) {
  ZORV_SKIP_UNLESS_DISPATCHED({"version"});
  const RunOutput command = zorv({"version"});
  EXPECT_EQ(command.exitCode, 0) << command.err;
  EXPECT_EQ(command.out, std::string(kProductLine) + "\n");
  const RunOutput option = zorv({"--version"});
  EXPECT_EQ(option.exitCode, 0) << option.err;
  EXPECT_EQ(option.out, std::string(kProductLine) + "\n");
}

}  // namespace
}  // namespace zorv::e2e::clientcommands
