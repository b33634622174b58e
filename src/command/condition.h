#pragma once

#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace zorv::command {

struct Condition;

// A shared, immutable sub-condition; null when the document leaves it out.
using ConditionRef = std::shared_ptr<const Condition>;

struct ParameterSetCondition {
  std::string Name;
  bool operator==(const ParameterSetCondition&) const = default;
};

struct ParameterEqualsCondition {
  std::string Name;
  std::string Value;
  bool operator==(const ParameterEqualsCondition&) const = default;
};

struct OneOfCondition {
  std::vector<Condition> SubConditions;
  bool operator==(const OneOfCondition&) const;
};

struct NotCondition {
  ConditionRef SubCondition;
  bool operator==(const NotCondition&) const;
};

struct AndCondition {
  ConditionRef LHS;
  ConditionRef RHS;
  bool operator==(const AndCondition&) const;
};

struct OrCondition {
  ConditionRef LHS;
  ConditionRef RHS;
  bool operator==(const OrCondition&) const;
};

struct AtMostOneOfCondition {
  std::vector<Condition> SubConditions;
  bool operator==(const AtMostOneOfCondition&) const;
};

// One node of a condition tree. A node holds at most one kind; the
// alternatives are in the order in which the document's keys are ranked, so
// a document node with several kinds keeps the first of that order. A node
// with no kind at all (std::monostate) comes only from an invalid document.
struct Condition {
  using Node =
      std::variant<std::monostate, ParameterSetCondition, ParameterEqualsCondition, OneOfCondition,
                   NotCondition, AndCondition, OrCondition, AtMostOneOfCondition>;
  Node node;

  bool Empty() const { return node.index() == 0; }
  const ParameterSetCondition* ParameterSet() const {
    return std::get_if<ParameterSetCondition>(&node);
  }
  const ParameterEqualsCondition* ParameterEquals() const {
    return std::get_if<ParameterEqualsCondition>(&node);
  }
  const OneOfCondition* OneOf() const { return std::get_if<OneOfCondition>(&node); }
  const NotCondition* Not() const { return std::get_if<NotCondition>(&node); }
  const AndCondition* And() const { return std::get_if<AndCondition>(&node); }
  const OrCondition* Or() const { return std::get_if<OrCondition>(&node); }
  const AtMostOneOfCondition* AtMostOneOf() const {
    return std::get_if<AtMostOneOfCondition>(&node);
  }

  // Deep comparison of the trees.
  bool operator==(const Condition& other) const { return node == other.node; }
};

// Shorthands for building trees in code.
Condition MakeParameterSet(std::string name);
Condition MakeParameterEquals(std::string name, std::string value);
Condition MakeOneOf(std::vector<Condition> subConditions);
Condition MakeAtMostOneOf(std::vector<Condition> subConditions);
Condition MakeNot(Condition subCondition);
Condition MakeAnd(Condition lhs, Condition rhs);
Condition MakeOr(Condition lhs, Condition rhs);

}  // namespace zorv::command
