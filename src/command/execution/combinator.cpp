#include "command/execution/combinator.h"

#include "command/execution/conditions.h"

namespace zorv::command {

stateVector::stateVector(size_t candidates) : digits_(candidates + 1, false) {
  digits_[candidates] = true;
}

bool stateVector::IsZero() const {
  for (bool digit : digits_) {
    if (digit) return false;
  }
  return true;
}

void stateVector::Decrement() {
  for (size_t i = 0; i < digits_.size(); ++i) {
    if (digits_[i]) {
      digits_[i] = false;
      return;
    }
    digits_[i] = true;  // borrow from the next digit
  }
}

ParameterCombinator::ParameterCombinator(std::shared_ptr<const ParameterValues> parameterValues,
                                         std::vector<std::string> candidates)
    : parameterValues_(std::move(parameterValues)),
      candidates_(std::move(candidates)),
      selectedCandidatesStateVector_(candidates_.size()) {}

ParameterValueAccessor ParameterCombinator::next() {
  selectedCandidatesStateVector_.Decrement();
  const size_t n = candidates_.size();
  std::set<std::string> ignored;
  for (size_t i = 0; i < n; ++i) {
    if (!selectedCandidatesStateVector_.Digit(n - 1 - i)) ignored.insert(candidates_[i]);
  }
  return newFilteredParameterValueAccessor(parameterValues_, std::move(ignored));
}

ParameterValueAccessor findBestParameterCombination(
    const std::shared_ptr<const ParameterValues>& parameterValues,
    const std::vector<Constraint>& constraints, const std::vector<std::string>& candidates,
    const std::map<std::string, Parameter>& parameters) {
  ParameterCombinator combinator(parameterValues, candidates);
  std::optional<ParameterValueAccessor> best;
  size_t bestCount = 0;
  while (combinator.HasNext()) {
    ParameterValueAccessor combination = combinator.next();
    size_t satisfied = 0;
    while (satisfied < constraints.size() &&
           appliesTo(constraints[satisfied].Condition, combination, parameters)) {
      ++satisfied;
    }
    if (satisfied == constraints.size()) return combination;
    if (!best || satisfied > bestCount) {
      best = combination;
      bestCount = satisfied;
    }
  }
  return best ? *best : newFilteredParameterValueAccessor(parameterValues, {});
}

}  // namespace zorv::command
