#include "interactive/multi_select.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zorv::interactive {
namespace {

constexpr const char* kUp = "\x1b[A";
constexpr const char* kDown = "\x1b[B";
constexpr const char* kRight = "\x1b[C";
constexpr const char* kLeft = "\x1b[D";
constexpr const char* kPageDown = "\x1b[6~";

MultiSelect question() {
  MultiSelect q;
  q.Message = "Pick:";
  q.Options = {"alpha", "beta", "gamma", "delta", "epsilon"};
  q.Default = {"gamma", "unknown"};
  q.PageSize = 2;
  q.KeepFilter = true;
  return q;
}

MultiSelectState::Outcome feed(MultiSelectState& state, const std::string& keys) {
  MultiSelectState::Outcome outcome = MultiSelectState::Outcome::Continue;
  for (char c : keys) {
    outcome = state.Feed(static_cast<unsigned char>(c));
    if (outcome != MultiSelectState::Outcome::Continue) break;
  }
  return outcome;
}

// The page as "label" lines with ">" before the focused one and "*" before
// the marked ones.
std::vector<std::string> page(MultiSelectState& state, size_t size = 2) {
  std::vector<std::string> lines;
  for (const MultiSelectView::Line& line : state.View(size).page) {
    lines.push_back(std::string(line.focused ? ">" : " ") + (line.marked ? "*" : " ") + line.label);
  }
  return lines;
}

TEST(MultiSelectState, KeysMoveMarkFilterAndPage) {
  const MultiSelect q = question();
  struct Case {
    std::string keys;
    std::vector<std::string> page;
    std::vector<std::string> marked;
  };
  const std::vector<Case> cases = {
      {"", {"> alpha", "  beta"}, {"gamma"}},
      {std::string(kDown) + kDown, {"  beta", ">*gamma"}, {"gamma"}},
      {std::string(kUp), {"  delta", "> epsilon"}, {"gamma"}},  // wraps around
      {std::string(kPageDown) + kPageDown, {"  delta", "> epsilon"}, {"gamma"}},
      {" " + std::string(kDown) + " ", {" *alpha", ">*beta"}, {"alpha", "beta", "gamma"}},
      {std::string(kRight), {">*alpha", " *beta"}, {"alpha", "beta", "gamma", "delta", "epsilon"}},
      {std::string(kLeft), {"> alpha", "  beta"}, {}},
      // Typing narrows the list; the filter stays after marking.
      {"ta ", {">*beta", "  delta"}, {"beta", "gamma"}},
      {"ta" + std::string(kRight), {">*beta", " *delta"}, {"beta", "gamma", "delta"}},
      {"tax\x7f", {"> beta", "  delta"}, {"gamma"}},
      {"zzz ", {}, {"gamma"}},
      // Unknown sequences change nothing.
      {"\x1b[5;2~\x1bOQ", {"> alpha", "  beta"}, {"gamma"}},
  };
  for (const Case& c : cases) {
    MultiSelectState state(q);
    EXPECT_EQ(feed(state, c.keys), MultiSelectState::Outcome::Continue) << c.keys;
    EXPECT_EQ(page(state), c.page) << c.keys;
    EXPECT_EQ(state.Marked(), c.marked) << c.keys;
  }
}

TEST(MultiSelectState, EnterFinishesAndCtrlCInterrupts) {
  const MultiSelect q = question();
  MultiSelectState done(q);
  EXPECT_EQ(feed(done, " \r"), MultiSelectState::Outcome::Done);
  EXPECT_EQ(done.Marked(), (std::vector<std::string>{"alpha", "gamma"}));
  MultiSelectState broken(q);
  EXPECT_EQ(feed(broken, "a\x03"), MultiSelectState::Outcome::Interrupt);
}

TEST(MultiSelectState, WithoutKeptFilterMarkingClearsIt) {
  MultiSelect q = question();
  q.KeepFilter = false;
  MultiSelectState state(q);
  feed(state, "eps ");
  EXPECT_EQ(state.View(2).filter, "");
  EXPECT_EQ(state.Visible().size(), 5u);
  EXPECT_EQ(state.Marked(), (std::vector<std::string>{"gamma", "epsilon"}));
}

TEST(MultiSelectState, TheFilterFunctionDecidesWithTheIndex) {
  MultiSelect q = question();
  q.Filter = [](std::string_view filter, std::string_view, size_t index) {
    return filter == "odd" && index % 2 == 1;
  };
  MultiSelectState state(q);
  feed(state, "odd");
  EXPECT_EQ(page(state, 5), (std::vector<std::string>{"> beta", "  delta"}));
}

}  // namespace
}  // namespace zorv::interactive
