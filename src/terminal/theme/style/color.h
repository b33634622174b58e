#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zorv::theme::style {

// A 24-bit RGB colour.
struct Color {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  bool operator==(const Color&) const = default;
};

// "#RRGGBB" (hex digits in either case); nullopt for anything else.
std::optional<Color> ParseColor(std::string_view hex);

// What a destination can show: full colour, the 256-colour palette, the 16
// basic colours, or no escape sequences at all.
enum class ColorProfile { TrueColor, ANSI256, ANSI16, NoColor };

// The RGB value of an entry of the 256-colour palette (0-15 the basic
// colours as xterm shows them, 16-231 the colour cube, 232-255 grey).
Color PaletteColor(int index);

// The nearest palette entry in 16..255 (cube or grey ramp).
int NearestANSI256(Color c);
// The nearest of the 16 basic colours (0-15).
int NearestANSI16(Color c);

// SGR parameters (without ESC[ and m) for a foreground or background colour
// in full colour: "38;2;R;G;B" / "48;2;R;G;B".
std::string ForegroundParams(Color c);
std::string BackgroundParams(Color c);

}  // namespace zorv::theme::style
