#include "terminal/theme/style/terminal.h"

#include <cstdlib>

#include "platform/streams.h"

namespace zorv::theme::style {
namespace {

bool endsWith(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() &&
         s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

Platform SystemPlatform() {
  Platform p;
  p.getenv = [](const std::string& name) -> std::optional<std::string> {
    const char* v = std::getenv(name.c_str());
    if (v != nullptr) return std::string(v);
    // A Windows console names no terminal type; one that takes the
    // escape sequences counts as the type it emulates.
    if (name == "TERM") return platform::ImpliedTerminalType();
    return std::nullopt;
  };
  p.isTerminal = [](int fd) { return platform::IsTerminal(fd); };
  p.columns = [](int fd) { return platform::TerminalColumns(fd); };
  return p;
}

namespace {

// A colour switch of the environment is on when set to anything but the
// empty text, "0" or "false".
bool switchedOn(const std::optional<std::string>& value) {
  return value && !value->empty() && *value != "0" && *value != "false";
}

// The colours TERM and COLORTERM name; nullopt where they name none.
std::optional<ColorProfile> profileOfTerminalType(
    const std::function<std::optional<std::string>(const std::string&)>& getenv) {
  const std::string term = getenv("TERM").value_or("");
  if (term == "dumb") return std::nullopt;
  const std::string colorTerm = getenv("COLORTERM").value_or("");
  if (colorTerm == "truecolor" || colorTerm == "24bit" || endsWith(term, "-direct")) {
    return ColorProfile::TrueColor;
  }
  if (term.find("256color") != std::string::npos) return ColorProfile::ANSI256;
  if (term.empty()) return std::nullopt;
  return ColorProfile::ANSI16;
}

}  // namespace

ColorProfile DetectProfile(
    bool isTerminal, const std::function<std::optional<std::string>(const std::string&)>& getenv) {
  // NO_COLOR wins over everything.
  const std::string noColor = getenv("NO_COLOR").value_or("");
  if (!noColor.empty()) return ColorProfile::NoColor;
  // CLICOLOR_FORCE or FORCE_COLOR keep the styling where it would be dropped
  // (output into a pipe or file, a terminal type without colours): at least
  // 16 colours, more when the terminal type names them or FORCE_COLOR asks
  // for 256 ("2") or full colour ("3").
  const std::optional<std::string> forceColor = getenv("FORCE_COLOR");
  if (switchedOn(getenv("CLICOLOR_FORCE")) || switchedOn(forceColor)) {
    if (forceColor == "3") return ColorProfile::TrueColor;
    if (forceColor == "2") return ColorProfile::ANSI256;
    return profileOfTerminalType(getenv).value_or(ColorProfile::ANSI16);
  }
  if (getenv("CLICOLOR") == std::optional<std::string>("0")) return ColorProfile::NoColor;
  if (!isTerminal) return ColorProfile::NoColor;
  return profileOfTerminalType(getenv).value_or(ColorProfile::NoColor);
}

}  // namespace zorv::theme::style
