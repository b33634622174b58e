#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "command/execution/accessor.h"
#include "command/metadata.h"

// The search for the subset of prioritised candidate values that satisfies
// the most optionality constraints.
namespace zorv::command {

// n + 1 binary digits, digit 0 the least significant.
class stateVector {
 public:
  // The number 2^n.
  explicit stateVector(size_t candidates);
  bool IsZero() const;
  void Decrement();
  bool Digit(size_t i) const { return digits_[i]; }

 private:
  std::vector<bool> digits_;
};

class ParameterCombinator {
 public:
  // `candidates` in priority order, the highest first.
  ParameterCombinator(std::shared_ptr<const ParameterValues> parameterValues,
                      std::vector<std::string> candidates);

  // Whether another combination is left.
  bool HasNext() const { return !selectedCandidatesStateVector_.IsZero(); }
  // The next combination: from all candidates used down to none, the
  // lowest-priority candidates dropped first.
  ParameterValueAccessor next();

 private:
  std::shared_ptr<const ParameterValues> parameterValues_;
  std::vector<std::string> candidates_;
  stateVector selectedCandidatesStateVector_;
};

// The first combination that satisfies every constraint, or else the first
// that satisfies the longest run of constraints from the first one.
ParameterValueAccessor findBestParameterCombination(
    const std::shared_ptr<const ParameterValues>& parameterValues,
    const std::vector<Constraint>& constraints, const std::vector<std::string>& candidates,
    const std::map<std::string, Parameter>& parameters);

}  // namespace zorv::command
