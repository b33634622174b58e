#include "platform/memory.h"

#include <cstdint>

#if defined(ZORV_HAVE_MADV_HUGEPAGE)
#include <sys/mman.h>
#endif

namespace zorv::platform {

void AdviseHugePages([[maybe_unused]] void* data, [[maybe_unused]] std::size_t size) {
#if defined(ZORV_HAVE_MADV_HUGEPAGE)
  // The hint applies to whole huge pages inside the block only: the pages at
  // either end are shared with other allocations and stay as they are.
  constexpr std::size_t kHugePage = std::size_t{2} << 20;
  const std::size_t intoPage = reinterpret_cast<std::uintptr_t>(data) % kHugePage;
  const std::size_t skip = intoPage == 0 ? 0 : kHugePage - intoPage;
  if (size < skip + kHugePage) return;
  const std::size_t whole = (size - skip) / kHugePage * kHugePage;
  // A refusal (no huge pages configured) leaves the block as it was.
  (void)::madvise(static_cast<char*>(data) + skip, whole, MADV_HUGEPAGE);
#endif
}

}  // namespace zorv::platform
