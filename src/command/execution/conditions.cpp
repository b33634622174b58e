#include "command/execution/conditions.h"

#include "support/localize/localize.h"

namespace zorv::command {

namespace {

template <class... T>
struct Overloaded : T... {
  using T::operator()...;
};
template <class... T>
Overloaded(T...) -> Overloaded<T...>;

bool holds(const ConditionRef& condition, const ParameterValueAccessor& values,
           const std::map<std::string, Parameter>& parameters) {
  // A missing sub-condition is an empty node, which holds.
  return !condition || appliesTo(*condition, values, parameters);
}

std::string printed(const ConditionRef& condition) {
  return condition ? ConditionString(*condition) : std::string();
}

std::string joined(const std::vector<Condition>& conditions) {
  std::string text;
  for (size_t i = 0; i < conditions.size(); ++i) {
    if (i > 0) text += ", ";
    text += ConditionString(conditions[i]);
  }
  return text;
}

}  // namespace

bool appliesTo(const Condition& condition, const ParameterValueAccessor& values,
               const std::map<std::string, Parameter>& parameters) {
  return std::visit(
      Overloaded{
          [](const std::monostate&) { return true; },
          [&](const ParameterSetCondition& c) {
            const auto it = parameters.find(c.Name);
            const bool prompted = it != parameters.end() && it->second.Prompt.has_value();
            return values.IsSet(c.Name) || prompted;
          },
          [&](const ParameterEqualsCondition& c) {
            return values.IsSet(c.Name) && values.Value(c.Name) == c.Value;
          },
          [&](const OneOfCondition& c) {
            int holding = 0;
            for (const Condition& sub : c.SubConditions) {
              if (appliesTo(sub, values, parameters)) ++holding;
            }
            return holding == 1;
          },
          [&](const AtMostOneOfCondition& c) {
            int holding = 0;
            for (const Condition& sub : c.SubConditions) {
              if (appliesTo(sub, values, parameters) && ++holding == 2) return false;
            }
            return true;
          },
          [&](const NotCondition& c) {
            return c.SubCondition && !appliesTo(*c.SubCondition, values, parameters);
          },
          [&](const AndCondition& c) {
            return holds(c.LHS, values, parameters) && holds(c.RHS, values, parameters);
          },
          [&](const OrCondition& c) {
            return holds(c.LHS, values, parameters) || holds(c.RHS, values, parameters);
          },
      },
      condition.node);
}

std::string ConditionString(const Condition& condition) {
  return std::visit(
      Overloaded{
          [](const std::monostate&) { return std::string(); },
          [](const ParameterSetCondition& c) { return c.Name; },
          [](const ParameterEqualsCondition& c) { return c.Name + "=" + c.Value; },
          [](const OneOfCondition& c) {
            return localize::Sprintf(localize::LogConditionOneOf, joined(c.SubConditions));
          },
          [](const AtMostOneOfCondition& c) {
            return localize::Sprintf(localize::LogConditionAtMostOneOf, joined(c.SubConditions));
          },
          [](const NotCondition& c) {
            return localize::Sprintf(localize::LogConditionNot, printed(c.SubCondition));
          },
          [](const AndCondition& c) {
            return localize::Sprintf(localize::LogConditionAnd, printed(c.LHS), printed(c.RHS));
          },
          [](const OrCondition& c) {
            return localize::Sprintf(localize::LogConditionOr, printed(c.LHS), printed(c.RHS));
          },
      },
      condition.node);
}

void ForEachParameterSetName(const Condition& condition,
                             const std::function<void(const std::string&)>& hint) {
  const auto walk = [&](const ConditionRef& sub) {
    if (sub) ForEachParameterSetName(*sub, hint);
  };
  std::visit(Overloaded{
                 [](const std::monostate&) {},
                 [&](const ParameterSetCondition& c) { hint(c.Name); },
                 [](const ParameterEqualsCondition&) {},
                 [&](const OneOfCondition& c) {
                   for (const Condition& sub : c.SubConditions) ForEachParameterSetName(sub, hint);
                 },
                 [&](const AtMostOneOfCondition& c) {
                   for (const Condition& sub : c.SubConditions) ForEachParameterSetName(sub, hint);
                 },
                 [&](const NotCondition& c) { walk(c.SubCondition); },
                 [&](const AndCondition& c) {
                   walk(c.LHS);
                   walk(c.RHS);
                 },
                 [&](const OrCondition& c) {
                   walk(c.LHS);
                   walk(c.RHS);
                 },
             },
             condition.node);
}

}  // namespace zorv::command
