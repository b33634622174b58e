#include <gtest/gtest.h>

#include "login_e2e.h"

namespace zorv::e2e::login {
namespace {

using ChoiceE2E = LoginE2E;

json::Value targetItem(const std::string& type, const std::string& subdomain, const std::string& id,
                       const std::string& name) {
  json::Value item = json::Value::MakeObject();
  item["Type"] = type;
  item["Subdomain"] = subdomain;
  item["ID"] = id;
  item["DisplayName"] = name;
  item["DirectoryFeatures"] = json::Value();
  return item;
}

TEST_F(ChoiceE2E, NewServerIsTrustedOnceAndOfferedInTheListAfterwards) {
  const std::string url = sandbox_.URL();
  {
    auto session = pty({"login", "--user", kAlice, "--password", "wrong"});
    ASSERT_TRUE(session->Expect("CLI server URL [" + std::string(kBuiltInDefaultServer) + "]> "))
        << session->Output();
    EXPECT_EQ(session->Output().find("Choose an option"), std::string::npos);
    session->Send(url + "/some/path?x=1\r");
    ASSERT_TRUE(
        session->Expect("You're about to send your credentials to this server for the "
                        "first time.\r\nDo you trust this server? [no]> "))
        << session->Output();
    session->Send("yes\r");
    // The server rejects the password; the server stays trusted.
    EXPECT_EQ(session->Wait(), 2) << session->Output();
  }
  json::Value cfg = config();
  ASSERT_EQ(Member(cfg, "TrustedURLs").Items().size(), 1u) << ReadFile(home_.ConfigFile());
  EXPECT_EQ(Member(cfg, "TrustedURLs").Items()[0], json::Value(url));
  // The server of the login changes only with a login that succeeds.
  EXPECT_EQ(Member(cfg, "ServerURL"), json::Value(kBuiltInDefaultServer));

  const std::string question = "CLI server URL [" + std::string(kBuiltInDefaultServer) + "]> ";
  auto session =
      pty({"login", "--user", kAlice, "--password", kAlicePassword, "--subdomain", kDemoSubdomain});
  ASSERT_TRUE(session->Expect(question)) << session->Output();
  EXPECT_NE(session->Output().find("Choose an option or type a new URL:\r\n"
                                   "  [1] " +
                                   std::string(kBuiltInDefaultServer) +
                                   "\r\n"
                                   "  [2] " +
                                   url + "\r\n"),
            std::string::npos)
      << session->Output();
  session->Send("3\r");
  ASSERT_TRUE(session->Expect("Enter a number between 1 and 2, or use Ctrl+C to abort."))
      << session->Output();
  ASSERT_TRUE(ExpectCount(*session, question, 2)) << session->Output();
  session->Send("2\r");
  EXPECT_EQ(session->Wait(), 0) << session->Output();
  EXPECT_EQ(session->Output().find("Do you trust"), std::string::npos) << session->Output();
}

TEST_F(ChoiceE2E, FavoritesAreOfferedFirstAndDotDotListsAllAccounts) {
  ASSERT_EQ(zorv(aliceLogin({"--subdomain", kDemoSubdomain})).exitCode, 0);
  json::Value cfg = config();
  json::Value favorite = json::Value::MakeObject();
  favorite["ServerURL"] = sandbox_.URL();
  favorite["SelectedGUIDs"] = json::Value(json::Value::Array{json::Value(kPartnerLabGUID)});
  cfg["Favorites"] = json::Value(json::Value::Array{favorite});
  cfg["Settings"]["login.showglobalaccounts"] = "true";
  writeConfig(cfg);

  auto session = pty(aliceLogin());
  ASSERT_TRUE(
      session->Expect("Choose a global account from your favorites:\r\n"
                      "  [..] All global accounts\r\n"
                      "   [1] Ostrel Partner Lab\r\n"
                      "Choose option> "))
      << session->Output();
  session->Send(".\r");
  ASSERT_TRUE(session->Expect("Enter a number between 1 and 1, or use ..")) << session->Output();
  session->Send("..\r");
  ASSERT_TRUE(
      session->Expect("Choose a global account:\r\n"
                      "  [1] Ostrel Demo\r\n"
                      "  [2] Ostrel Partner Lab\r\n"))
      << session->Output();
  session->Send("2\r");
  EXPECT_EQ(session->Wait(), 0) << session->Output();
  EXPECT_EQ(Member(Member(config(), "TargetHierarchy").Items().at(0), "ID"),
            json::Value(kPartnerLabGUID));
}

TEST_F(ChoiceE2E, ReLoginKeepsASubaccountTargetOfTheSameAccountOnly) {
  ASSERT_EQ(zorv(aliceLogin({"--subdomain", kDemoSubdomain})).exitCode, 0);
  json::Value cfg = config();
  cfg["TargetHierarchy"] = json::Value(json::Value::Array{
      targetItem("globalaccount", kDemoSubdomain, kDemoGUID, "Ostrel Demo"),
      targetItem("directory", "engineering-7f3a", "ccba25f3-025f-4c69-a06b-78adad0a57c4",
                 "Engineering"),
      targetItem("subaccount", "dev-7f3a", "be0f2bec-4c8f-484d-922e-608766373fcb", "Development")});
  writeConfig(cfg);

  // Same user, server and identity provider: no question, the target stays.
  RunOutput r = zorv(aliceLogin(), "");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(
      r.out.find("Current target:\n"
                 " Ostrel Demo (global account, subdomain: ostrel-demo)\n"
                 "  └─ Engineering (directory, ID: ccba25f3-025f-4c69-a06b-78adad0a57c4)\n"
                 "      └─ Development (subaccount, ID: be0f2bec-4c8f-484d-922e-608766373fcb)\n"),
      std::string::npos)
      << r.out;
  EXPECT_EQ(Member(config(), "TargetHierarchy").Items().size(), 3u);

  // Another global account: the target becomes that account.
  r = zorv(aliceLogin({"--subdomain", "OSTREL-PARTNER-LAB"}));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_EQ(Member(config(), "TargetHierarchy").Items().size(), 1u);
  EXPECT_EQ(Member(Member(config(), "TargetHierarchy").Items()[0], "ID"),
            json::Value(kPartnerLabGUID));

  // An unknown subdomain fails and leaves the previous login as it was.
  const std::string sessionBefore = ReadFile(sessionFile());
  const std::string configBefore = ReadFile(home_.ConfigFile());
  r = zorv(aliceLogin({"--subdomain", "no-such-account"}));
  EXPECT_EQ(r.exitCode, 2) << r.err;
  EXPECT_NE(r.err.find("Global account 'no-such-account' not found."), std::string::npos) << r.err;
  EXPECT_EQ(ReadFile(sessionFile()), sessionBefore);
  EXPECT_EQ(ReadFile(home_.ConfigFile()), configBefore);
}

}  // namespace
}  // namespace zorv::e2e::login
