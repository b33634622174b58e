#include "help/levenshtein/levenshtein.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zorv::help::levenshtein {
namespace {

struct DistanceCase {
  std::string a;
  std::string b;
  int distance;
};

TEST(ComputeDistance, CountsEditsOfCodePoints) {
  const std::vector<DistanceCase> cases = {
      {"flaw", "lawn", 2},
      {"", "abc", 3},
      {"abc", "", 3},
      {"", "", 0},
      {"list", "list", 0},
      {"lst", "list", 1},
      {"kitten", "sitting", 3},
      {"xyz", "ab", 3},
      {"subaccount", "subacount", 1},
      {"acounts/subaccount", "accounts/subaccount", 1},
      {"stra\xc3\x9f"
       "e",
       "strasse", 2},  // ß is one letter, replaced by two
      {"\xc3\x9f", "s", 1},
      {"\xc3\x9f", "", 1},
      {"\xe2\x82\xac"
       "1",
       "\xf0\x9f\x98\x80"
       "1",
       1},                      // three- and four-byte letters
      {"\xc3", "\xc3\x9f", 1},  // a stray lead byte is one unit of its own
      {"a\xff"
       "b",
       "a\xfe"
       "b",
       1},  // so are bytes that are no UTF-8 at all
  };
  for (const DistanceCase& c : cases) {
    EXPECT_EQ(ComputeDistance(c.a, c.b), c.distance) << "'" << c.a << "' / '" << c.b << "'";
    EXPECT_EQ(ComputeDistance(c.b, c.a), c.distance) << "'" << c.b << "' / '" << c.a << "'";
  }
}

TEST(ComputeDistance, LongTextsBeyondTheInlineRow) {
  // Rows of 32 counters and more, and a text too long for 16-bit counters.
  const std::string base(40, 'a');
  std::string changed = base;
  changed[0] = 'b';
  changed[39] = 'c';
  EXPECT_EQ(ComputeDistance(base, changed), 2);
  EXPECT_EQ(ComputeDistance(std::string(31, 'a'), std::string(32, 'a')), 1);
  EXPECT_EQ(ComputeDistance(std::string(31, 'a'), std::string(31, 'b')), 31);

  const std::string huge(70000, 'x');
  EXPECT_EQ(ComputeDistance(huge, "xy"), 69999);
  EXPECT_EQ(ComputeDistance(huge, std::string(40, 'y')), 70000);
}

}  // namespace
}  // namespace zorv::help::levenshtein
