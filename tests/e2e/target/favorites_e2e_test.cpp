#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "target_e2e.h"

namespace zorv::e2e::target {
namespace {

constexpr const char* kDown = "\x1b[B";
constexpr const char* kRight = "\x1b[C";
constexpr const char* kLeft = "\x1b[D";
constexpr const char* kOtherServer = "https://other.example";

class FavoritesE2E : public TargetE2E {
 protected:
  void SetUp() override {
    TargetE2E::SetUp();
    // Favorites of another server, and of this one with an account that is
    // gone.
    json::Value cfg = config();
    cfg["Favorites"] = json::Value(
        json::Value::Array{favorites(kOtherServer, {kBlueHarborGUID}),
                           favorites(sandbox_.URL(), {"no-longer-there", kAcmeAlphaGUID})});
    writeConfig(cfg);
  }

  static json::Value favorites(const std::string& server, const std::vector<std::string>& guids) {
    json::Value entry = json::Value::MakeObject();
    entry["ServerURL"] = json::Value(server);
    json::Value list = json::Value::MakeArray();
    for (const std::string& guid : guids) list.PushBack(json::Value(guid));
    entry["SelectedGUIDs"] = list;
    return entry;
  }

  // The GUIDs stored for a server; "none" when it has no entry.
  std::vector<std::string> storedFavorites(const std::string& server) const {
    const json::Value cfg = config();
    const json::Value& all = Member(cfg, "Favorites");
    if (!all.IsArray()) return {"none"};
    for (const json::Value& entry : all.Items()) {
      if (Member(entry, "ServerURL").AsString() != server) continue;
      std::vector<std::string> guids;
      for (const json::Value& guid : Member(entry, "SelectedGUIDs").Items()) {
        guids.push_back(guid.AsString());
      }
      return guids;
    }
    return {"none"};
  }
};

TEST_F(FavoritesE2E, MarksPagesAndFiltersAndSavesForThisServerOnly) {
  auto session = pty({"target", "--set-favorites"}, 120);
  ASSERT_TRUE(session->Expect(
      "Select Global Account favorites: (12 entries) Filter: (none - type to filter)\r\n"
      "(up/down arrows to scroll, space to select, enter to finish, right/left arrow to "
      "select/deselect all)\r\n"
      "> [x] Acme Alpha (acme-alpha)\r\n"
      "  [ ] Acme Beta (acme-beta)\r\n"
      "  [ ] Blue Harbor (zeta-harbor-77)\r\n"))
      << session->Output();
  ASSERT_TRUE(session->Expect("  [ ] Helix Health (helix-health)")) << session->Output();
  // One page holds ten accounts.
  EXPECT_EQ(session->Output().find("Indigo Retail"), std::string::npos) << session->Output();
  std::string keys;
  for (int i = 0; i < 10; ++i) keys += kDown;
  session->Send(keys);
  ASSERT_TRUE(session->Expect("> [ ] Indigo Retail (indigo-retail)")) << session->Output();
  session->Send(" ");
  ASSERT_TRUE(session->Expect("> [x] Indigo Retail (indigo-retail)")) << session->Output();
  // A piece of the subdomain finds an account whose name does not hold it.
  session->Send("ZETA");
  ASSERT_TRUE(session->Expect("Filter: ZETA\r\n")) << session->Output();
  ASSERT_TRUE(session->Expect("> [ ] Blue Harbor (zeta-harbor-77)")) << session->Output();
  session->Send(" ");
  ASSERT_TRUE(
      session->Expect("Filter: ZETA\r\n(up/down arrows to scroll, space to select, enter "
                      "to finish, right/left arrow to select/deselect all)\r\n"
                      "> [x] Blue Harbor (zeta-harbor-77)"))
      << session->Output();
  session->Send("\r");
  EXPECT_EQ(session->Wait(), 0) << session->Output();
  EXPECT_NE(session->Output().find("\x1b[?1049l"), std::string::npos);
  EXPECT_NE(session->Output().find("Your Global Account favorites:\r\n"
                                   "  Acme Alpha (acme-alpha)\r\n"
                                   "  Blue Harbor (zeta-harbor-77)\r\n"
                                   "  Indigo Retail (indigo-retail)\r\n"),
            std::string::npos)
      << session->Output();
  EXPECT_EQ(storedFavorites(sandbox_.URL()),
            (std::vector<std::string>{kAcmeAlphaGUID, kBlueHarborGUID,
                                      "5e1f0c9a-2000-4000-8000-000000000010"}));
  EXPECT_EQ(storedFavorites(kOtherServer), (std::vector<std::string>{kBlueHarborGUID}));
}

TEST_F(FavoritesE2E, RightMarksAllLeftUnmarksAllAndNoneRemovesTheServersEntry) {
  auto session = pty({"target", "-sf"});
  ASSERT_TRUE(session->Expect("> [x] Acme Alpha")) << session->Output();
  session->Send(kRight);
  ASSERT_TRUE(session->Expect("  [x] Helix Health")) << session->Output();
  session->Send("\r");
  EXPECT_EQ(session->Wait(), 0) << session->Output();
  EXPECT_EQ(storedFavorites(sandbox_.URL()).size(), 12u);

  session = pty({"target", "-sf"});
  ASSERT_TRUE(session->Expect("  [x] Helix Health")) << session->Output();
  session->Send(kLeft);
  ASSERT_TRUE(session->Expect("  [ ] Helix Health")) << session->Output();
  session->Send("\r");
  EXPECT_EQ(session->Wait(), 0) << session->Output();
  EXPECT_NE(session->Output().find("Your Global Account favorites:\r\n  0 entries"),
            std::string::npos)
      << session->Output();
  EXPECT_EQ(storedFavorites(sandbox_.URL()), (std::vector<std::string>{"none"}));
  EXPECT_EQ(storedFavorites(kOtherServer), (std::vector<std::string>{kBlueHarborGUID}));
}

TEST_F(FavoritesE2E, CancellingStoresNothingAndRestoresTheConsole) {
  const std::string before = ReadFile(home_.ConfigFile());
  for (const std::string how : {"ctrl-c", "sigint", "sigterm"}) {
    auto session = ptyWithStty({"target", "--set-favorites"});
    ASSERT_TRUE(session->Expect("> [x] Acme Alpha")) << session->Output();
    session->Send(std::string(kDown) + " ");
    ASSERT_TRUE(session->Expect("> [x] Acme Beta")) << session->Output();
    waitForRawMode();
    if (how == "ctrl-c") {
      session->Send("\x03");
    } else {
      const int pid = zorvPid();
      ASSERT_GT(pid, 0);
      kill(pid, how == "sigint" ? SIGINT : SIGTERM);
    }
    ASSERT_TRUE(session->Expect("<<end")) << how << session->Output();
    EXPECT_EQ(session->Wait(), 0);
    // An interrupt cancels; a termination request still ends the process
    // by its signal, after the console was restored.
    const std::string rc = how == "sigterm" ? "rc=143" : "rc=3";
    EXPECT_NE(session->Output().find(rc), std::string::npos) << how << session->Output();
    EXPECT_NE(session->Output().find("\x1b[?25h\x1b[?1049l"), std::string::npos) << how;
    expectSttyRestored(*session);
    EXPECT_EQ(ReadFile(home_.ConfigFile()), before) << how;
  }
}

TEST_F(FavoritesE2E, ASmallConsoleGetsAShorterPageAndCutLines) {
  auto session = pty({"target", "--set-favorites"}, 40, 8);
  ASSERT_TRUE(
      session->Expect("Select Global Account favorites: (12 ent\r\n"
                      "(up/down arrows to scroll, space to sele\r\n"
                      "> [x] Acme Alpha (acme-alpha)\r\n"))
      << session->Output();
  ASSERT_TRUE(session->Expect("  [ ] Delta Freight (delta-freight)")) << session->Output();
  EXPECT_EQ(session->Output().find("Ember Studio"), std::string::npos) << session->Output();
  session->Send(std::string(kDown) + kDown + kDown + kDown + kDown + kDown);
  ASSERT_TRUE(session->Expect("> [ ] Ember Studio (ember-studio)")) << session->Output();
  waitForRawMode();
  session->Send("\x03");
  EXPECT_EQ(session->Wait(), 3);
}

TEST_F(FavoritesE2E, WithoutAConsoleTheFavoritesStayAsTheyWere) {
  const std::string before = ReadFile(home_.ConfigFile());
  const RunOutput r = zorv({"target", "--set-favorites"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err.find("The favorites selection could not be shown: "), 0u) << r.err;
  EXPECT_EQ(ReadFile(home_.ConfigFile()), before);
}

TEST_F(FavoritesE2E, TheLoginOffersTheChosenFavoritesFirst) {
  auto session = pty({"target", "-sf"});
  ASSERT_TRUE(session->Expect("> [x] Acme Alpha")) << session->Output();
  session->Send(std::string(kDown) + kDown + " \r");
  EXPECT_EQ(session->Wait(), 0) << session->Output();
  ASSERT_EQ(zorv({"set", "config", "--login.showglobalaccounts", "true"}).exitCode, 0);

  session =
      pty({"login", "--url", sandbox_.URL(), "--user", "erin", "--password", "Sandbox-Erin-1"});
  ASSERT_TRUE(
      session->Expect("Choose a global account from your favorites:\r\n"
                      "  [..] All global accounts\r\n"
                      "   [1] Acme Alpha\r\n"
                      "   [2] Blue Harbor\r\n"
                      "Choose option> "))
      << session->Output();
  session->Send("2\r");
  EXPECT_EQ(session->Wait(), 0) << session->Output();
  EXPECT_EQ(storedTarget(), (std::vector<std::string>{"globalaccount:zeta-harbor-77"}));
}

}  // namespace
}  // namespace zorv::e2e::target
