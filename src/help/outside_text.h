#pragma once

#include <string>
#include <string_view>

namespace zorv::help {

// Text that did not come from zorv itself (catalogue names and help texts,
// words typed by the user) made safe for a terminal: control characters
// (also ESC, DEL and the C1 range), bidirectional controls and bytes that
// are not UTF-8 are shown as visible escapes ("\x1b", "\u202e") instead of
// being executed by the terminal. Everything else stays as it is.
std::string shown(std::string_view text);

}  // namespace zorv::help
