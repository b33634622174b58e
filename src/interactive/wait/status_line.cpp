#include "interactive/wait/status_line.h"

#include <cstdio>

#include "support/localize/localize.h"
#include "support/options/options.h"
#include "support/text/utf8.h"
#include "terminal/console/console.h"
#include "terminal/printer/printer.h"
#include "terminal/theme/style/text.h"
#include "terminal/theme/theme.h"

namespace zorv::wait {
namespace {

// The text cut to at most `width` cells, at a character boundary.
std::string fitted(const std::string& text, int width) {
  if (width < 1) return text;
  return std::string(text::LongestFittingStart(
      text, static_cast<size_t>(width),
      [](std::string_view part) { return static_cast<size_t>(theme::style::CellWidth(part)); }));
}

}  // namespace

std::string ElapsedText(Duration elapsed) {
  const long long total = std::chrono::duration_cast<std::chrono::seconds>(elapsed).count();
  const long long hours = total / 3600;
  const long long minutes = total / 60 % 60;
  const long long seconds = total % 60;
  char buffer[48];
  if (hours > 0) {
    std::snprintf(buffer, sizeof buffer, "%lldh%02lldm%02llds", hours, minutes, seconds);
  } else if (minutes > 0) {
    std::snprintf(buffer, sizeof buffer, "%lldm%02llds", minutes, seconds);
  } else {
    std::snprintf(buffer, sizeof buffer, "%llds", seconds);
  }
  return buffer;
}

bool StatusLineWanted(const console::Console& console) {
  // The trace writes its lines to the same stream.
  if (options::RunOptions.Verbose) return false;
  if (&theme::CurrentTheme() == &theme::Unstyled()) return false;
  if (!console.Capabilities().isTerminal(console.Err())) return false;
  return console.ProfileOf(console.Err()) != theme::style::ColorProfile::NoColor;
}

StatusLine::StatusLine(bool shown, std::string awaited, printer::Stream& err, int columns,
                       Clock::time_point start)
    : shown_(shown), awaited_(std::move(awaited)), err_(err), columns_(columns), start_(start) {}

void StatusLine::Draw(Clock::time_point now) {
  if (!shown_) return;
  const std::string elapsed = ElapsedText(std::chrono::duration_cast<Duration>(now - start_));
  const std::string text =
      status_ ? localize::Sprintf(localize::WaitStatusLine, awaited_, *status_, elapsed)
              : localize::Sprintf(localize::WaitStatusLineNoStatusYet, awaited_, elapsed);
  printer::Fprint(err_, kEraseLine + printer::Simple(fitted(text, columns_ - 1)).Info().String());
  drawn_ = true;
}

void StatusLine::Erase() {
  if (!drawn_) return;
  printer::Fprint(err_, kEraseLine);
  drawn_ = false;
}

}  // namespace zorv::wait
