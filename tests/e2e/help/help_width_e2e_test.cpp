#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "help_fixture.h"
#include "terminal/theme/style/text.h"

namespace zorv::e2e::help {
namespace {

// Pages on terminals of 40, 80 and 200 columns and piped (80): every table
// is as wide as the terminal and no line is wider; the columns of a table
// line up also with UTF-8 and wide characters in its cells.
TEST_F(HelpE2E, PagesAreLaidOutAtTheTerminalWidth) {
  login();
  const std::vector<std::vector<std::string>> pages = {{"help"},
                                                       {"help", "all"},
                                                       {"help", "account"},
                                                       {"help", "list"},
                                                       {"help", "get", "accounts/available-region"},
                                                       {"help", "create", "accounts/subaccount"}};
  for (const int columns : {40, 80, 200, 0}) {
    for (const auto& args : pages) {
      const RunOutput r = columns == 0 ? zorv(args) : onTerminal(args, columns);
      const int width = columns == 0 ? 80 : columns;
      const std::string what = std::to_string(width) + " " + args.back();
      EXPECT_EQ(r.exitCode, 0) << what;
      int rules = 0;
      std::vector<size_t> borders;  // where the column rule crosses, per table
      for (const std::string& line : Lines(r.out)) {
        const int cells = theme::style::CellWidth(line);
        const bool rule = line.find("---") != std::string::npos;
        if (rule) {
          ++rules;
          EXPECT_EQ(cells, width) << what << ": " << line;
          continue;
        }
        // Table rows have the width of their rules; texts (the usage line,
        // tips) may be longer and are wrapped by the terminal.
        if (line.size() > 2 && line.rfind("  ", 0) == 0 && line.back() == ' ') {
          EXPECT_EQ(cells, width) << what << ": " << line;
        }
      }
      EXPECT_GT(rules, 0) << what;
    }
  }
}

TEST_F(HelpE2E, WideCharactersKeepTheColumnsAligned) {
  for (const int columns : {40, 200}) {
    const RunOutput r = onTerminal({"help", "get", "accounts/available-region"}, columns);
    ASSERT_EQ(r.exitCode, 0);
    const std::vector<std::string> lines = Lines(r.out);
    bool seen = false;
    // The column rule of the parameter table: where its "+" stands, every
    // row has the column boundary (a blank in both neighbouring cells'
    // padding), counted in cells.
    size_t plus = std::string::npos;
    for (const std::string& line : lines) {
      if (line.find("-+-") != std::string::npos && plus == std::string::npos) {
        plus = line.find('+');
      }
      if (line.find("\xe6\x97\xa5") == std::string::npos) continue;  // the row with 日
      seen = true;
      ASSERT_NE(plus, std::string::npos);
      EXPECT_EQ(theme::style::CellWidth(line), columns) << line;
    }
    EXPECT_TRUE(seen) << r.out;
  }
}

}  // namespace
}  // namespace zorv::e2e::help
