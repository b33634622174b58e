#pragma once

#include <string>
#include <string_view>

// Names that come from the server, made safe for the terminal.
namespace zorv::interactive {

// A display name as one line of a list: what a terminal would execute is
// written visibly (terminal::SanitizeText), and so are line feeds, tabs and
// carriage returns, which would break the line or its columns. Letters of
// any script, right-to-left and wide ones included, stay as they are.
std::string DisplayText(std::string_view text);
// The same appended to out; a name of printable ASCII is appended as it is.
void AppendDisplayText(std::string& out, std::string_view text);

}  // namespace zorv::interactive
