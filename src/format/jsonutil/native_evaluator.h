#pragma once

#include <vector>

#include "format/jsonutil/native_node.h"
#include "format/jsonutil/simple_path.h"
#include "format/jsonutil/value.h"

namespace zorv::format::jsonutil::native {

// Runs the tree on the input and appends all its results in the engine's
// order; false when a step would end in an error of the engine or meets a
// case whose outcome it does not reproduce (`out` may then hold a part).
// `memo` (optional) belongs to this input.
bool Evaluate(const NativeNode& root, const Value& input, SimplePath::Memo* memo,
              std::vector<Value>& out);

}  // namespace zorv::format::jsonutil::native
