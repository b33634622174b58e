#include "command/execution/combinator.h"

#include <gtest/gtest.h>

#include "command/execution/conditions.h"

namespace zorv::command {
namespace {

std::shared_ptr<ParameterValues> candidates(const std::vector<std::string>& names) {
  auto values = std::make_shared<ParameterValues>();
  for (const std::string& name : names) {
    (*values)[name] = {ValueState::Candidate, false, name + "-value", ""};
  }
  return values;
}

std::string used(const ParameterValueAccessor& combination, const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) {
    if (combination.IsSet(name)) text += name;
  }
  return text.empty() ? "-" : text;
}

TEST(ParameterCombinatorTest, TriesAllSubsetsDroppingLowestPriorityFirst) {
  const std::vector<std::string> names{"A", "B", "C"};
  ParameterCombinator combinator(candidates(names), names);
  std::vector<std::string> order;
  while (combinator.HasNext()) order.push_back(used(combinator.next(), names));
  EXPECT_EQ(order, (std::vector<std::string>{"ABC", "AB", "AC", "A", "BC", "B", "C", "-"}));
}

TEST(ParameterCombinatorTest, NoCandidatesGiveOneCombination) {
  ParameterCombinator combinator(candidates({}), {});
  ASSERT_TRUE(combinator.HasNext());
  combinator.next();
  EXPECT_FALSE(combinator.HasNext());
}

TEST(StateVectorTest, DecrementBorrowsUpwards) {
  stateVector v(2);  // 100
  v.Decrement();     // 011
  EXPECT_TRUE(v.Digit(0) && v.Digit(1) && !v.Digit(2));
  v.Decrement();  // 010
  EXPECT_TRUE(!v.Digit(0) && v.Digit(1));
  v.Decrement();
  v.Decrement();
  EXPECT_TRUE(v.IsZero());
}

TEST(FindBestParameterCombinationTest, ChoosesByConstraintsAndPriority) {
  const Condition a = MakeParameterSet("A"), b = MakeParameterSet("B"), c = MakeParameterSet("C");
  struct Case {
    std::string name;
    std::vector<std::string> priorities;
    std::vector<Condition> constraints;
    std::string chosen;
  };
  const std::vector<Case> cases = {
      {"at most one: the first listed", {"A", "B"}, {MakeAtMostOneOf({a, b})}, "AC"},
      {"priority order decides", {"B", "A"}, {MakeAtMostOneOf({a, b})}, "BC"},
      {"no constraints: all", {"A", "B"}, {}, "ABC"},
      {"none satisfiable: first tried", {"A", "B"}, {MakeAnd(a, MakeNot(a))}, "ABC"},
      {"furthest constraint wins",
       {"A", "B"},
       {MakeNot(b), MakeNot(a), MakeAnd(a, MakeNot(a))},
       "C"},
      {"unlisted candidates always used", {"A"}, {MakeNot(c)}, "ABC"},
      {"one of three", {"A", "B", "C"}, {MakeOneOf({a, b, c})}, "A"},
      {"needs the lower one", {"A", "B"}, {MakeNot(a), b}, "BC"},
  };
  for (const Case& k : cases) {
    std::vector<Constraint> constraints;
    for (const Condition& condition : k.constraints) constraints.push_back({condition, ""});
    const ParameterValueAccessor best =
        findBestParameterCombination(candidates({"A", "B", "C"}), constraints, k.priorities, {});
    EXPECT_EQ(used(best, {"A", "B", "C"}), k.chosen) << k.name;
  }
}

}  // namespace
}  // namespace zorv::command
