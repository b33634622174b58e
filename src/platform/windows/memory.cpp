#include "platform/memory.h"

namespace zorv::platform {

// Large pages on Windows need a privilege and memory reserved up front for
// them, so a block that is already allocated keeps its ordinary pages.
void AdviseHugePages(void* /*data*/, std::size_t /*size*/) {}

}  // namespace zorv::platform
