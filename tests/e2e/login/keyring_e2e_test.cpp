#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "login_e2e.h"

namespace zorv::e2e::login {
namespace {

// Runs only inside the private D-Bus session with an unlocked keyring of
// tests/keyring/with-keyring.sh.
class LoginKeyringE2E : public LoginE2E {
 protected:
  void SetUp() override {
    const char* mode = std::getenv("ZORV_KEYRING_SANDBOX");
    if (mode == nullptr || std::string(mode) != "keyring") {
      GTEST_SKIP() << "needs the Secret Service of tests/keyring/with-keyring.sh";
    }
    LoginE2E::SetUp();
  }
  // The session bus and runtime folder of the keyring daemon.
  std::map<std::string, std::string> bus() const {
    std::map<std::string, std::string> vars;
    for (const char* name : {"DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR", "XDG_DATA_HOME"}) {
      if (const char* v = std::getenv(name)) vars[name] = v;
    }
    return vars;
  }
};

TEST_F(LoginKeyringE2E, SessionGoesToTheSecretServiceAndNotToAFile) {
  const RunOutput r = zorv(aliceLogin({"--subdomain", kDemoSubdomain}), std::nullopt, bus());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(sessionFile(), "");
  // The next run finds the session in the store.
  const RunOutput logout = zorv({"logout"}, std::nullopt, bus());
  EXPECT_EQ(logout.exitCode, 0) << logout.err;
  EXPECT_NE(logout.out.find("Successfully logged out user 'alice@example.com'"), std::string::npos)
      << logout.out << logout.err;
}

TEST_F(LoginKeyringE2E, ALoginWhoseFileCannotTakeItsPlacePutsThePreviousSessionBack) {
  ASSERT_EQ(zorv(aliceLogin({"--subdomain", kDemoSubdomain}), std::nullopt, bus()).exitCode, 0);
  // The login asks for the account after it authenticated.
  ASSERT_EQ(zorv({"set", "config", "--login.showglobalaccounts", "true"}).exitCode, 0);
  const std::string configBefore = ReadFile(home_.ConfigFile());

  auto session = pty(aliceLogin(), bus());
  ASSERT_TRUE(session->Expect("Choose option> ")) << session->Output();
  // The new session is stored before the file's rename, which then fails.
  std::filesystem::remove(home_.ConfigFile());
  std::filesystem::create_directory(home_.ConfigFile());
  session->Send("2\r");
  EXPECT_EQ(session->Wait(), 1) << session->Output();
  EXPECT_NE(session->Output().find("The new login was not kept"), std::string::npos)
      << session->Output();

  std::filesystem::remove_all(home_.ConfigFile());
  WriteFile(home_.ConfigFile(), configBefore);
  const RunOutput account = zorv({"get", "accounts/global-account"}, std::nullopt, bus());
  EXPECT_EQ(account.exitCode, 0) << account.err;
  EXPECT_NE(account.out.find("Ostrel Demo"), std::string::npos) << account.out;
  EXPECT_EQ(sessionFile(), "");
}

}  // namespace
}  // namespace zorv::e2e::login
