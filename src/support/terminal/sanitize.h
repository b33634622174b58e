#pragma once

#include <string>
#include <string_view>

// Making text that did not come from zorv itself safe to print.
namespace zorv::terminal {

// The text as it may reach a terminal: every character that a terminal
// would execute instead of show is written visibly as `\uXXXX` (four
// lower-case hexadecimal digits), so that an outside text can neither move
// the cursor, clear or retitle the screen, plant links, nor reorder what is
// shown around it. That covers the C0 controls (ESC, CR, BS, BEL, NUL, ...)
// except line feed and tab, DEL, the C1 controls (U+0080 to U+009F) and the
// bidirectional controls (U+061C, U+200E, U+200F, U+202A to U+202E,
// U+2066 to U+2069). A carriage return directly before a line feed stays (a
// line end of another system, harmless). A byte that is not part of valid
// UTF-8 is written as `\xNN` when it lies in 0x80 to 0x9F (a C1 control
// for a terminal that reads single bytes); other such bytes (text in a
// single-byte encoding, a character cut off) are kept, a terminal shows
// them as a replacement character. Everything else, backslashes included,
// is kept, so applying it twice changes nothing, and JSON text keeps its
// meaning (its strings hold no raw control characters).
//
// Use it wherever outside text (server answers, catalogue texts, display
// names, typed values echoed in messages) enters what is printed, before
// widths are measured. zorv's own styling is added afterwards and is not
// touched.
std::string SanitizeText(std::string_view text);

// Whether SanitizeText would change the text.
bool NeedsSanitizing(std::string_view text);

}  // namespace zorv::terminal
