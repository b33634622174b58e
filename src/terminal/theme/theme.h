#pragma once

#include <string>
#include <vector>

#include "terminal/theme/renderer.h"
#include "terminal/theme/style/style.h"

namespace zorv::theme {

// The colours of the themes.
inline constexpr style::Color kBlue{0x0A, 0x6E, 0xD1};       // #0A6ED1
inline constexpr style::Color kLightGrey{0xF5, 0xF6, 0xF7};  // #F5F6F7
inline constexpr style::Color kLink{0x4D, 0xB1, 0xFF};       // #4DB1FF
inline constexpr style::Color kGreen{0x10, 0x7E, 0x3E};      // #107E3E
inline constexpr style::Color kRed{0xBB, 0x00, 0x00};        // #BB0000
inline constexpr style::Color kGrey{0x6A, 0x6D, 0x70};       // #6A6D70
inline constexpr style::Color kWarning{0xE9, 0x73, 0x0C};    // #E9730C

// The renderers of every kind of console text. The four table renderers and
// the border characters are used only by RenderTable.
struct Theme {
  RendererPtr Box;
  RendererPtr Link;
  RendererPtr Text;
  RendererPtr Info;
  RendererPtr Success;
  RendererPtr Canceled;
  RendererPtr Warning;
  RendererPtr Error;
  RendererPtr Prompt;
  RendererPtr ListNumber;
  RendererPtr BulletPoint;
  RendererPtr Code;
  RendererPtr Title;
  RendererPtr tableHeader;
  RendererPtr tableRowOdd;
  RendererPtr tableRowEven;
  RendererPtr tableBorder;
  style::BorderChars border;
};

// Colours, icons, a rounded tips box as wide as the terminal less 2 columns,
// a title bar as wide as the terminal, bold upper-case table headers.
Theme DefaultTheme();
// No colours, no icons; table cells keep one column of padding.
const Theme& Unstyled();
// Every element wraps its text in a tag named after it.
Theme testTheme();

// The theme in use; the unstyled theme until one is chosen.
const Theme& CurrentTheme();
// "none": the unstyled theme; otherwise the available theme of that name
// ("default"), built with the terminal width of the current platform. An
// unknown name is a programming error and aborts.
void SetTheme(const std::string& name);
void SetTestTheme();

// Chooses the theme once at start-up: the test theme when ZORV_USE_TEST_THEME
// is "true"; the unstyled theme when NO_COLOR is set to a non-empty value;
// otherwise the configured theme setting ("default" or "none"). Traced.
void SelectTheme(const std::string& themeSetting);

// The width of the terminal on standard output; 80 when there is none.
int terminalWidth();

// The table drawn with the current theme, as wide as the terminal.
std::string RenderTable(const std::vector<std::string>& headers,
                        const std::vector<std::vector<std::string>>& rows);

}  // namespace zorv::theme
