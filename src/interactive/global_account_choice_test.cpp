#include "interactive/global_account_choice.h"

#include <gtest/gtest.h>

#include "interactive/scripted_console_for_test.h"
#include "storage/configuration/mutable_configuration.h"

namespace zorv::interactive {
namespace {

using configuration::GlobalAccount;
using testing::ScriptedConsole;

const std::string kServer = "https://cli.example.com";

class GlobalAccountChoiceTest : public ::testing::Test {
 protected:
  GlobalAccountChoiceTest() : config_(std::make_unique<configuration::mutableConfiguration>()) {
    cfg_ = config_.get();
    cfg_->file.SERVERURL = kServer;
  }

  void favorites(std::vector<configuration::Favorites> entries) {
    cfg_->file.FAVORITES = std::move(entries);
  }

  // Three accounts, in no particular order.
  std::vector<GlobalAccount> accounts() const {
    return {{"g-beta", "beta-sub", "beta"},
            {"g-alpha-lower", "alpha-2", "alpha"},
            {"g-alpha-upper", "alpha-1", "Alpha"}};
  }

  std::unique_ptr<configuration::mutableConfiguration> config_;
  configuration::mutableConfiguration* cfg_ = nullptr;
};

TEST_F(GlobalAccountChoiceTest, SortsByNameIgnoringCaseThenNameThenSubdomain) {
  std::vector<GlobalAccount> list = accounts();
  list.push_back({"g-twin-b", "twin-b", "Twin"});
  list.push_back({"g-twin-a", "twin-a", "Twin"});
  list.push_back({"g-umlaut", "umlaut", "Äpfel"});
  list.push_back({"g-umlaut-lower", "umlaut-lower", "äpfel"});
  sortGlobalAccountNameIgnoringCase(list);
  std::vector<std::string> order;
  for (const GlobalAccount& a : list) order.push_back(a.Subdomain);
  EXPECT_EQ(order, (std::vector<std::string>{"alpha-1", "alpha-2", "beta-sub", "twin-a", "twin-b",
                                             "umlaut", "umlaut-lower"}));
}

TEST_F(GlobalAccountChoiceTest, FullListIsNumberedInSortedOrder) {
  ScriptedConsole console({"x", "4", "2"});
  std::vector<GlobalAccount> list = accounts();
  usererr::Result<GlobalAccount> chosen = SelectGlobalAccount(*cfg_, list, true);
  ASSERT_TRUE(chosen.ok()) << chosen.error().Message();
  EXPECT_EQ(chosen->GUID, "g-alpha-lower");
  const std::string hint = "Enter a number between 1 and 3, or use Ctrl+C to abort.\n";
  EXPECT_EQ(console.Shown(),
            "Choose a global account:\n"
            "  [1] Alpha\n"
            "  [2] alpha\n"
            "  [3] beta\n"
            "Choose option> " +
                hint + "Choose option> " + hint + "Choose option> ");
}

TEST_F(GlobalAccountChoiceTest, FavoritesComeFirstAndDotDotShowsAllAccounts) {
  favorites({{"https://other.example.com", std::vector<std::string>{"g-alpha-upper"}},
             {kServer, std::vector<std::string>{"g-beta", "g-alpha-lower"}}});
  ScriptedConsole console({".", "..", "1"});
  std::vector<GlobalAccount> list = accounts();
  usererr::Result<GlobalAccount> chosen = SelectGlobalAccount(*cfg_, list, true);
  ASSERT_TRUE(chosen.ok()) << chosen.error().Message();
  EXPECT_EQ(chosen->GUID, "g-alpha-upper");
  EXPECT_EQ(console.Shown(),
            "Choose a global account from your favorites:\n"
            "  [..] All global accounts\n"
            "   [1] alpha\n"
            "   [2] beta\n"
            "Choose option> Enter a number between 1 and 2, or use ..\n"
            "Choose option> "
            "Choose a global account:\n"
            "  [1] Alpha\n"
            "  [2] alpha\n"
            "  [3] beta\n"
            "Choose option> ");
}

TEST_F(GlobalAccountChoiceTest, WhichListIsShownAndWhenASingleEntryIsTakenWithoutAsking) {
  struct Case {
    std::string label;
    std::vector<configuration::Favorites> favorites;
    bool autoSelect;
    std::string shownTitle;  // empty: nothing is shown
  } cases[] = {
      {"one favorite, automatic", {{kServer, std::vector<std::string>{"g-beta"}}}, true, ""},
      {"one favorite, always asked",
       {{kServer, std::vector<std::string>{"g-beta"}}},
       false,
       "Choose a global account from your favorites:\n  [..] All global accounts\n   [1] beta\n"},
      {"favorites of deleted accounts",
       {{kServer, std::vector<std::string>{"g-gone"}}},
       true,
       "Choose a global account:\n  [1] Alpha\n  [2] alpha\n  [3] beta\n"},
      {"favorites of another server only",
       {{"https://other.example.com", std::vector<std::string>{"g-beta"}}},
       true,
       "Choose a global account:\n  [1] Alpha\n  [2] alpha\n  [3] beta\n"},
  };
  for (const Case& c : cases) {
    favorites(c.favorites);
    ScriptedConsole console({"3", "1"});
    std::vector<GlobalAccount> list = accounts();
    usererr::Result<GlobalAccount> chosen = SelectGlobalAccount(*cfg_, list, c.autoSelect);
    ASSERT_TRUE(chosen.ok()) << c.label;
    if (c.shownTitle.empty()) {
      EXPECT_EQ(console.Shown(), "") << c.label;
      EXPECT_EQ(chosen->GUID, "g-beta") << c.label;
    } else {
      EXPECT_EQ(console.Shown().substr(0, c.shownTitle.size()), c.shownTitle) << c.label;
    }
  }
}

TEST_F(GlobalAccountChoiceTest, EndOfInputEndsTheChoice) {
  ScriptedConsole console({"9"});
  std::vector<GlobalAccount> list = accounts();
  usererr::Result<GlobalAccount> chosen = SelectGlobalAccount(*cfg_, list, true);
  ASSERT_FALSE(chosen.ok());
  EXPECT_EQ(chosen.error().Message(), "Reading input failed: EOF");
  EXPECT_EQ(chosen.error().ExitCode(), usererr::ExitCode::Error);
}

}  // namespace
}  // namespace zorv::interactive
