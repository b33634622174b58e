#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "terminal/theme/style/color.h"

namespace zorv::theme::style {

// Text helpers that understand terminal escape sequences (zero width, never
// split) and measure in terminal cells, one grapheme cluster at a time.

// The number of terminal cells the text occupies on one line.
int CellWidth(std::string_view text);

// The piece repeated until it covers `cells` cells (a piece at least one
// cell wide each time; the last may reach past `cells`): borders and fills.
std::string RepeatToWidth(const std::string& piece, int cells);

// Whether the text is printable ASCII alone (no escapes, no line breaks, no
// controls), whose width is its length.
bool IsPlainAscii(std::string_view text);

// The text without any escape sequences.
std::string StripEscapes(std::string_view text);

// Rewrites the colour sequences for the given profile: unchanged for full
// colour, downgraded to the nearest palette entry for 256 or 16 colours, and
// every escape sequence removed for NoColor.
std::string Adapt(std::string_view text, ColorProfile profile);

// Upper-cases the text outside escape sequences.
std::string ToUpper(std::string_view text);

// Splits one line (no line breaks) into lines of at most `width` cells:
// breaks at spaces, splits words longer than a line, keeps the leading
// indentation of the first line. Styling that is active at a break is closed
// at the end of the line and opened again at the start of the next one.
// A width below 1 returns the text unchanged.
std::vector<std::string> Wrap(std::string_view line, int width);

// Splits at every "\n".
std::vector<std::string> SplitLines(std::string_view text);

}  // namespace zorv::theme::style
