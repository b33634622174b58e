#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "target_e2e.h"

namespace zorv::e2e::target {
namespace {

using NavigationE2E = TargetE2E;

TEST_F(NavigationE2E, WalksUpAndDownFromTheCurrentTargetAndStoresTheChoice) {
  ASSERT_EQ(zorv({"target", "-sa", kThreeBeta}).exitCode, 0);
  auto session = pty({"target"});
  ASSERT_TRUE(
      session->Expect("Choose subaccount or directory:\r\n"
                      "       Deep Labs (global account)\r\n"
                      "        └─ Level One (directory)\r\n"
                      "  [..]      └─ Level Two (directory)\r\n"
                      "   [.]          └─ Level Three (directory)\r\n"
                      "   [1]              ├─ Empty Corner (directory)\r\n"
                      "   [2]              ├─ Three Alpha (subaccount)\r\n"
                      "   [3]              ├─ Three Beta (subaccount)\r\n"
                      "   [4]              └─ Three Gamma (subaccount)\r\n"
                      "Choose, or hit ENTER to stay in 'Three Beta' [3]> "))
      << session->Output();
  session->Send("9\r");
  ASSERT_TRUE(session->Expect("Enter a number between 1 and 4, or use .. or ."))
      << session->Output();
  session->Send("x\r");
  session->Send("1\r");
  // The empty directory offers only the way up and staying.
  ASSERT_TRUE(
      session->Expect("   [.]              └─ Empty Corner (directory)\r\n"
                      "Choose, or hit ENTER to stay in 'Empty Corner' [.]> "))
      << session->Output();
  session->Send("1\r");
  ASSERT_TRUE(session->Expect("Use .. or .")) << session->Output();
  session->Send("..\r");
  session->Send("..\r");
  session->Send("..\r");
  ASSERT_TRUE(
      session->Expect("  [..] Deep Labs (global account)\r\n"
                      "   [.]  └─ Level One (directory)\r\n"
                      "   [1]      ├─ Level Two (directory)\r\n"
                      "   [2]      ├─ Sealed Vault (directory)\r\n"
                      "   [3]      └─ One Service (subaccount)\r\n"))
      << session->Output();
  session->Send("3\r");
  EXPECT_EQ(session->Wait(), 0) << session->Output();
  EXPECT_NE(session->Output().find("Now targeting:\r\n Deep Labs (global account, subdomain: "
                                   "ostrel-deep-labs)\r\n  └─ Level One"),
            std::string::npos)
      << session->Output();
  EXPECT_EQ(storedTarget(), (std::vector<std::string>{"globalaccount:ostrel-deep-labs",
                                                      std::string("directory:") + kLevelOne,
                                                      std::string("subaccount:") + kOneService}));
}

TEST_F(NavigationE2E, SwitchingTheGlobalAccountGoesOnInTheChosenAccount) {
  auto session = pty({"target"});
  ASSERT_TRUE(
      session->Expect("  [..] Switch Global Accounts\r\n"
                      "   [.] Deep Labs (global account)\r\n"
                      "   [1]  ├─ Level One (directory)\r\n"
                      "   [2]  ├─ Odd Names (directory)\r\n"
                      "   [3]  └─ Top Service (subaccount)\r\n"
                      "Choose, or hit ENTER to stay in 'Deep Labs' [.]> "))
      << session->Output();
  session->Send("..\r");
  ASSERT_TRUE(session->Expect("Choose a global account:\r\n   [1] Acme Alpha\r\n"))
      << session->Output();
  ASSERT_TRUE(session->Expect("  [12] Juniper Energy\r\nChoose option> ")) << session->Output();
  session->Send("2\r");
  ASSERT_TRUE(session->Expect("   [.] Acme Beta (global account)\r\n")) << session->Output();
  session->Send("\r");
  EXPECT_EQ(session->Wait(), 0) << session->Output();
  EXPECT_EQ(storedTarget(), (std::vector<std::string>{"globalaccount:acme-beta"}));
}

TEST_F(NavigationE2E, NamesFromTheServerNeverReachTheTerminalRaw) {
  auto session = pty({"target"});
  ASSERT_TRUE(session->Expect("[.]> ")) << session->Output();
  session->Send("2\r");
  ASSERT_TRUE(session->Expect("└─ 研究所サービス (subaccount)\r\n")) << session->Output();
  const std::string& out = session->Output();
  EXPECT_NE(out.find("   [1]      ├─ Bell\\u0007Tab\\u0009Line\\u000aEnd (subaccount)\r\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("   [2]      ├─ Red\\u001b[31mAlert\\u001b[0m (subaccount)\r\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("   [3]      ├─ مختبر \\u202eevil (subaccount)\r\n"), std::string::npos)
      << out;
  EXPECT_EQ(out.find('\x1b'), std::string::npos);
  EXPECT_EQ(out.find('\a'), std::string::npos);
  EXPECT_EQ(out.find("\u202e"), std::string::npos);
  waitForRawMode();
  session->Send("\x03");
  EXPECT_EQ(session->Wait(), 3) << session->Output();
}

TEST_F(NavigationE2E, CancellingLeavesTargetAndConsoleAsTheyWere) {
  ASSERT_EQ(zorv({"target", "-dir", kLevelTwo}).exitCode, 0);
  const std::string before = ReadFile(home_.ConfigFile());
  for (const std::string how : {"ctrl-c", "end of input"}) {
    auto session = ptyWithStty({"target"});
    ASSERT_TRUE(session->Expect("[.]> ")) << session->Output();
    session->Send("1\r");
    ASSERT_TRUE(session->Expect("stay in 'Level Three' [.]> ")) << session->Output();
    waitForRawMode();
    session->Send(how == "ctrl-c" ? "\x03" : "\x04");
    ASSERT_TRUE(session->Expect("<<end")) << how << session->Output();
    EXPECT_EQ(session->Wait(), 0);
    EXPECT_NE(session->Output().find("rc=3"), std::string::npos) << how << session->Output();
    expectSttyRestored(*session);
    EXPECT_EQ(ReadFile(home_.ConfigFile()), before) << how;
  }
}

TEST_F(NavigationE2E, WholeHierarchyListsEveryAccountAndEveryLineKeepsItsOwnPath) {
  auto session = pty({"target", "--hierarchy"});
  ASSERT_TRUE(session->Expect("Choose, or hit ENTER to stay in 'Deep Labs' [5]> "))
      << session->Output();
  const std::string& out = session->Output();
  EXPECT_NE(out.find("Choose global account, subaccount, or directory:\r\n"
                     "   [1] Acme Alpha (global account)\r\n"
                     "\r\n"
                     "   [2] Acme Beta (global account)\r\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("   [5] Deep Labs (global account)\r\n"
                     "   [6]  ├─ Level One (directory)\r\n"
                     "   [7]  │   ├─ Level Two (directory)\r\n"
                     "   [8]  │   │   ├─ Level Three (directory)\r\n"
                     "   [9]  │   │   │   ├─ Empty Corner (directory)\r\n"
                     "  [10]  │   │   │   ├─ Three Alpha (subaccount)\r\n"
                     "  [11]  │   │   │   ├─ Three Beta (subaccount)\r\n"
                     "  [12]  │   │   │   └─ Three Gamma (subaccount)\r\n"
                     "  [13]  │   │   └─ Two Service (subaccount)\r\n"
                     "  [14]  │   ├─ Sealed Vault (Could not read children) (directory)\r\n"
                     "  [15]  │   └─ One Service (subaccount)\r\n"
                     "  [16]  ├─ Odd Names (directory)\r\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("  [21]  └─ Top Service (subaccount)\r\n\r\n  [22] Delta Freight"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("northwind"), std::string::npos);
  EXPECT_EQ(out.find("Northwind"), std::string::npos);
  session->Send("0\r");
  ASSERT_TRUE(session->Expect("Enter a number between 1 and 28, or use Ctrl+C to abort."))
      << session->Output();
  session->Send("11\r");
  EXPECT_EQ(session->Wait(), 0) << session->Output();
  EXPECT_EQ(storedTarget(),
            (std::vector<std::string>{
                "globalaccount:ostrel-deep-labs", std::string("directory:") + kLevelOne,
                std::string("directory:") + kLevelTwo, std::string("directory:") + kLevelThree,
                std::string("subaccount:") + kThreeBeta}));

  // The siblings each keep their own path.
  session = pty({"target", "-h"});
  ASSERT_TRUE(session->Expect("stay in 'Three Beta' [11]> ")) << session->Output();
  session->Send("12\r");
  EXPECT_EQ(session->Wait(), 0) << session->Output();
  EXPECT_EQ(storedTarget().back(), "subaccount:5e1f0c9a-0001-4000-8000-000000000006");
}

TEST_F(NavigationE2E, TheHierarchySettingChoosesTheWholeTreeUnlessTurnedOffOnTheCommandLine) {
  ASSERT_EQ(zorv({"set", "config", "--target.hierarchy", "true"}).exitCode, 0);
  auto session = pty({"target"});
  ASSERT_TRUE(session->Expect("Choose global account, subaccount, or directory:"))
      << session->Output();
  waitForRawMode();
  session->Send("\x03");
  EXPECT_EQ(session->Wait(), 3);
  session = pty({"target", "--hierarchy", "false"});
  ASSERT_TRUE(session->Expect("Choose subaccount or directory:")) << session->Output();
  waitForRawMode();
  session->Send("\x03");
  EXPECT_EQ(session->Wait(), 3);
}

TEST_F(NavigationE2E, AStoredTargetThatIsGoneShowsTheDeepestNodeStillThere) {
  json::Value cfg = config();
  json::Value gone = json::Value::MakeObject();
  gone["Type"] = json::Value("directory");
  gone["Subdomain"] = json::Value("");
  gone["ID"] = json::Value("deleted-directory");
  gone["DisplayName"] = json::Value("Deleted");
  gone["DirectoryFeatures"] = json::Value();
  cfg["TargetHierarchy"].Items().push_back(gone);
  writeConfig(cfg);
  auto session = pty({"target"});
  ASSERT_TRUE(
      session->Expect("\r\nThe current target is no longer available.\r\n\r\n"
                      "Choose subaccount or directory:\r\n"
                      "  [..] Switch Global Accounts\r\n"
                      "   [.] Deep Labs (global account)\r\n"))
      << session->Output();
  session->Send("\r");
  EXPECT_EQ(session->Wait(), 0) << session->Output();
  EXPECT_EQ(storedTarget(), (std::vector<std::string>{"globalaccount:ostrel-deep-labs"}));
}

}  // namespace
}  // namespace zorv::e2e::target
