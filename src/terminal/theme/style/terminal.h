#pragma once

#include <functional>
#include <optional>
#include <string>

#include "terminal/theme/style/color.h"

namespace zorv::theme::style {

// The operating-system facts the styling depends on; each console holds its
// own (console::Console), so that a test's console can name other facts.
struct Platform {
  // The value of an environment variable, nullopt when it is not set.
  std::function<std::optional<std::string>(const std::string& name)> getenv;
  // Whether the file descriptor is a terminal.
  std::function<bool(int fd)> isTerminal;
  // The width in columns of the terminal on the descriptor; 0 or less when
  // there is none.
  std::function<int(int fd)> columns;
};

// getenv, isatty and TIOCGWINSZ.
Platform SystemPlatform();

// What a destination can show: nothing but text when it is not a terminal,
// NO_COLOR is set to a non-empty value or TERM is "dumb"; full colour with
// COLORTERM "truecolor"/"24bit" or a TERM ending in "-direct"; 256 colours for
// a TERM naming 256 colours; 16 colours for any other TERM; text only
// without TERM. The colour conventions of the environment come first:
// NO_COLOR (non-empty) turns colour off whatever else is set; CLICOLOR_FORCE
// or FORCE_COLOR (set, and not "0" or "false") turn it on even where the
// destination is no terminal or TERM names no colours (16 colours at least;
// FORCE_COLOR "2" 256, "3" full colour); CLICOLOR "0" turns it off.
ColorProfile DetectProfile(
    bool isTerminal, const std::function<std::optional<std::string>(const std::string&)>& getenv);

}  // namespace zorv::theme::style
