#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "terminal/theme/style/color.h"

namespace zorv::theme::style {

// The characters a frame or a table is drawn with; each is one cell wide.
struct BorderChars {
  std::string Top, Bottom, Left, Right;
  std::string TopLeft, TopRight, BottomLeft, BottomRight;
  std::string MiddleLeft, MiddleRight, Middle, MiddleTop, MiddleBottom;
  bool operator==(const BorderChars&) const = default;
};

BorderChars NormalBorder();   // single-line box drawing, square corners
BorderChars RoundedBorder();  // single-line box drawing, rounded corners

// Blank lines above/below and columns right/left of the text.
struct Padding {
  int top = 0;
  int right = 0;
  int bottom = 0;
  int left = 0;
  bool operator==(const Padding&) const = default;
};

// A style description. Everything is off by default; the default style
// leaves text unchanged.
struct Style {
  std::optional<Color> foreground;
  std::optional<Color> background;
  std::optional<BorderChars> border;  // drawn on all four sides
  std::optional<Color> borderForeground;
  bool bold = false;
  Padding padding;
  int width = 0;                 // block width in cells, padding included, frame excluded; 0: fit
  double alignHorizontal = 0.0;  // 0 left, 0.5 centred, 1 right (within the block width)
  bool uppercase = false;
  std::string leading;  // fixed leading string (an icon); put in front by the theme's renderer
  bool operator==(const Style&) const = default;
};

// Applies the style to a text that may span several lines. With a block width
// the lines are wrapped to fit. Colours are written as 24-bit sequences; the
// writer adapts them to what the destination shows. Styles nested in the text
// keep working: after each of their resets the outer styling starts again.
std::string Render(const Style& style, std::string_view text);

// The SGR parameters for bold, foreground and background ("" when none).
std::string SgrParams(const Style& style);

}  // namespace zorv::theme::style
