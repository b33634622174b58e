#include "command/execution/conditions.h"

#include <gtest/gtest.h>

namespace zorv::command {
namespace {

// Parameters a and b are set (b to "x"), c is not set, p is not set but has
// a prompt.
class ConditionsTest : public ::testing::Test {
 protected:
  ConditionsTest() : values_(ParameterValueAccessor::FromValues({{"a", "1"}, {"b", "x"}})) {
    parameters_["a"] = Parameter{};
    parameters_["b"] = Parameter{};
    parameters_["c"] = Parameter{};
    parameters_["p"].Prompt = ParameterPrompt{"Name?"};
  }
  bool holds(const Condition& c) const { return appliesTo(c, values_, parameters_); }

  ParameterValueAccessor values_;
  std::map<std::string, Parameter> parameters_;
};

TEST_F(ConditionsTest, Semantics) {
  const Condition a = MakeParameterSet("a"), b = MakeParameterSet("b"), c = MakeParameterSet("c");
  struct Case {
    Condition condition;
    bool holds;
  };
  const std::vector<Case> cases = {
      {a, true},
      {c, false},
      {MakeParameterSet("p"), true},
      {MakeParameterSet("unknown"), false},
      {MakeParameterEquals("b", "x"), true},
      {MakeParameterEquals("b", "X"), false},
      {MakeParameterEquals("c", "<undefined>"), false},
      {MakeOneOf({a, b, c}), false},
      {MakeOneOf({a, c}), true},
      {MakeOneOf({c}), false},
      {MakeOneOf({}), false},
      {MakeAtMostOneOf({a, b, c}), false},
      {MakeAtMostOneOf({a, c}), true},
      {MakeAtMostOneOf({c}), true},
      {MakeAtMostOneOf({}), true},
      {MakeNot(c), true},
      {MakeNot(a), false},
      {MakeAnd(a, b), true},
      {MakeAnd(a, c), false},
      {MakeOr(c, b), true},
      {MakeOr(c, MakeNot(a)), false},
      {MakeNot(MakeAnd(MakeParameterSet("p"), MakeOr(a, c))), false},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(holds(k.condition), k.holds) << ConditionString(k.condition);
  }
}

TEST_F(ConditionsTest, PrintedForms) {
  const Condition a = MakeParameterSet("a"), b = MakeParameterSet("b");
  EXPECT_EQ(ConditionString(a), "a");
  EXPECT_EQ(ConditionString(MakeParameterEquals("sso", "browser")), "sso=browser");
  EXPECT_EQ(ConditionString(MakeOneOf({MakeOr(a, b), MakeOr(MakeParameterSet("c"), a)})),
            "(ONE OF (a OR b), (c OR a))");
  EXPECT_EQ(ConditionString(MakeAtMostOneOf({a, b, MakeParameterEquals("h", "true")})),
            "(AT MOST ONE OF a, b, h=true)");
  EXPECT_EQ(ConditionString(MakeNot(MakeAnd(a, b))), "NOT (a AND b)");
}

TEST(ConditionWalkTest, VisitsEveryParameterSetNode) {
  const Condition tree =
      MakeOneOf({MakeParameterSet("a"),
                 MakeNot(MakeAnd(MakeParameterSet("b"),
                                 MakeOr(MakeParameterEquals("c", "1"), MakeParameterSet("d")))),
                 MakeAtMostOneOf({MakeParameterSet("e")})});
  std::vector<std::string> names;
  ForEachParameterSetName(tree, [&](const std::string& name) { names.push_back(name); });
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "d", "e"}));
}

}  // namespace
}  // namespace zorv::command
