#pragma once

#include <cstddef>

namespace zorv::platform {

// Asks the system to back the whole-page part of a large block that is about
// to be written with huge pages, so that writing it takes a few page faults
// instead of one per small page. Only a hint: it changes nothing that the
// block holds, and where the system has no such pages it does nothing.
void AdviseHugePages(void* data, std::size_t size);

}  // namespace zorv::platform
