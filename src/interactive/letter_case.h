#pragma once

#include <string>
#include <string_view>

// Comparing names without regard to letter case, for the whole of Unicode
// (simple one-to-one case mappings); invalid UTF-8 bytes stay as they are.
namespace zorv::interactive {

std::string LowerCase(std::string_view text);
bool EqualIgnoringCase(std::string_view a, std::string_view b);

}  // namespace zorv::interactive
