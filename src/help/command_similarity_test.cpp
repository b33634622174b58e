#include "help/command_similarity.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zorv::help {
namespace {

struct SimilarityCase {
  std::string input;
  std::string valid;
  double similarity;
};

TEST(RelativeDifference, ShareOfTheValidWordLeftUnchanged) {
  const std::vector<SimilarityCase> cases = {
      {"lst", "list", 0.75}, {"lsit", "list", 0.5}, {"list", "list", 1}, {"xyz", "ab", 0},
      {"", "abc", 0},        {"abc", "", 0},        {"", "", 0},         {"ab", "abcd", 0.5},
  };
  for (const SimilarityCase& c : cases) {
    EXPECT_DOUBLE_EQ(relativeDifference(c.input, c.valid), c.similarity)
        << "'" << c.input << "' / '" << c.valid << "'";
  }
}

}  // namespace
}  // namespace zorv::help
