#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "command/condition.h"
#include "command/execution/accessor.h"
#include "command/metadata.h"

// Evaluating and printing the condition trees of constraints.
namespace zorv::command {

// Whether the condition holds for the values of a call. `parameters` are the
// definitions the names refer to: a parameter with a prompt counts as set,
// because it will be asked for; a name without definition has none.
bool appliesTo(const Condition& condition, const ParameterValueAccessor& values,
               const std::map<std::string, Parameter>& parameters);

// The printed form used in the trace, such as "(ONE OF a, (b OR c))".
std::string ConditionString(const Condition& condition);

// Calls `hint` for every ParameterSet node of the tree (the names that may
// have been meant as the positional value).
void ForEachParameterSetName(const Condition& condition,
                             const std::function<void(const std::string&)>& hint);

}  // namespace zorv::command
