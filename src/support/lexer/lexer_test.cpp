#include "support/lexer/lexer.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zorv::command::lexer {
namespace {

using Words = std::vector<std::string>;

// Runs a script of steps: 'k' PopKey, 'v' PopValue; each step's result is
// written as "k:<key>", "v:<value>" or "k-"/"v-" when nothing was taken.
std::string run(Words words, std::string_view steps) {
  Lexer lex = New(std::move(words));
  std::string out;
  for (char step : steps) {
    const std::optional<std::string> got = step == 'k' ? lex.PopKey() : lex.PopValue();
    if (!out.empty()) out += ' ';
    out += step;
    out += got ? ":" + *got : "-";
  }
  return out;
}

TEST(Lexer, KeysAndValues) {
  struct Case {
    Words words;
    std::string steps;
    std::string want;
  };
  const std::vector<Case> cases = {
      {{"--name=x=y"}, "kv", "k:--name v:x=y"},
      {{"--name="}, "kvv", "k:--name v: v-"},
      {{"-=-value"}, "kv", "k:- v:-value"},
      {{"-"}, "vk", "v- k:-"},
      {{"--"}, "vk", "v- k:--"},
      {{""}, "kv", "k- v:"},
      {{"--a=-b", "--c"}, "kkvk", "k:--a k- v:-b k:--c"},  // no key in state 1
      {{"--a", "-b"}, "kvkv", "k:--a v- k:-b v-"},
      {{"value", "--k"}, "kvk", "k- v:value k:--k"},
      {{"=x"}, "kv", "k- v:=x"},
      {{"--k=v", "w"}, "kvv", "k:--k v:v v:w"},
      {{}, "kv", "k- v-"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run(c.words, c.steps), c.want) << ::testing::PrintToString(c.words);
  }
}

TEST(Lexer, PeekEmptyAndState) {
  Lexer lex = New({"--k=-v"});
  EXPECT_FALSE(lex.Empty());
  EXPECT_FALSE(lex.FirstMayBeValue());
  EXPECT_EQ(lex.PeekFirst(), "--k=-v");
  ASSERT_EQ(lex.PopKey(), "--k");
  EXPECT_EQ(lex.State(), 1);
  EXPECT_TRUE(lex.FirstMayBeValue());
  EXPECT_EQ(lex.PeekFirst(), "-v");
  EXPECT_EQ(lex.PopValue(), "-v");
  EXPECT_EQ(lex.State(), 0);
  EXPECT_TRUE(lex.Empty());
  EXPECT_EQ(lex.PeekFirst(), std::nullopt);
}

TEST(Lexer, TrailingHelp) {
  const std::vector<std::pair<Words, Words>> cases = {
      {{"a", "--help"}, {"a"}},
      {{"a", "--HELP"}, {"a", "--HELP"}},
      {{"--help", "a"}, {"--help", "a"}},
      {{"a", "--help=x"}, {"a", "--help=x"}},
      {{"--help"}, {}},
      {{}, {}},
  };
  for (const auto& [words, want] : cases) {
    const Lexer lex = New(words);
    EXPECT_EQ(lex.LastIsHelp(), words.size() != want.size()) << ::testing::PrintToString(words);
    EXPECT_EQ(lex.RetrieveCommandLine(), want);
    EXPECT_EQ(lex.Words(), words) << "nothing consumed";
  }
}

}  // namespace
}  // namespace zorv::command::lexer
