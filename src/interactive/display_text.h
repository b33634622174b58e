#pragma once

#include <string>
#include <string_view>

// Names that come from the server, made safe for the terminal.
namespace zorv::interactive {

// The text with everything that would steer the terminal instead of being
// shown replaced by U+FFFD: C0 and C1 control characters (so also the
// escape that starts a terminal sequence, tabs and line ends), DEL, the
// explicit bidirectional formatting characters and invalid UTF-8. Letters of
// any script, right-to-left and wide ones included, stay as they are.
std::string DisplayText(std::string_view text);

}  // namespace zorv::interactive
