#include "command/condition.h"

namespace zorv::command {
namespace {

bool sameRef(const ConditionRef& a, const ConditionRef& b) {
  if (!a || !b) return !a && !b;
  return a == b || *a == *b;
}

ConditionRef share(Condition c) { return std::make_shared<const Condition>(std::move(c)); }

}  // namespace

bool OneOfCondition::operator==(const OneOfCondition& o) const {
  return SubConditions == o.SubConditions;
}
bool AtMostOneOfCondition::operator==(const AtMostOneOfCondition& o) const {
  return SubConditions == o.SubConditions;
}
bool NotCondition::operator==(const NotCondition& o) const {
  return sameRef(SubCondition, o.SubCondition);
}
bool AndCondition::operator==(const AndCondition& o) const {
  return sameRef(LHS, o.LHS) && sameRef(RHS, o.RHS);
}
bool OrCondition::operator==(const OrCondition& o) const {
  return sameRef(LHS, o.LHS) && sameRef(RHS, o.RHS);
}

Condition MakeParameterSet(std::string name) {
  return Condition{ParameterSetCondition{std::move(name)}};
}
Condition MakeParameterEquals(std::string name, std::string value) {
  return Condition{ParameterEqualsCondition{std::move(name), std::move(value)}};
}
Condition MakeOneOf(std::vector<Condition> subConditions) {
  return Condition{OneOfCondition{std::move(subConditions)}};
}
Condition MakeAtMostOneOf(std::vector<Condition> subConditions) {
  return Condition{AtMostOneOfCondition{std::move(subConditions)}};
}
Condition MakeNot(Condition subCondition) {
  return Condition{NotCondition{share(std::move(subCondition))}};
}
Condition MakeAnd(Condition lhs, Condition rhs) {
  return Condition{AndCondition{share(std::move(lhs)), share(std::move(rhs))}};
}
Condition MakeOr(Condition lhs, Condition rhs) {
  return Condition{OrCondition{share(std::move(lhs)), share(std::move(rhs))}};
}

}  // namespace zorv::command
