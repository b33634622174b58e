#include "terminal/theme/style/terminal.h"

#include <cstdlib>

#include "platform/streams.h"

namespace zorv::theme::style {
namespace {

Platform& current() {
  static Platform platform = SystemPlatform();
  return platform;
}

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

const Platform& CurrentPlatform() { return current(); }

void SetPlatformForTest(Platform platform) { current() = std::move(platform); }

void ResetPlatformForTest() { current() = SystemPlatform(); }

ColorProfile DetectProfile(
    bool isTerminal, const std::function<std::optional<std::string>(const std::string&)>& getenv) {
  if (!isTerminal) return ColorProfile::NoColor;
  const std::string noColor = getenv("NO_COLOR").value_or("");
  if (!noColor.empty()) return ColorProfile::NoColor;
  const std::string term = getenv("TERM").value_or("");
  if (term == "dumb") return ColorProfile::NoColor;
  const std::string colorTerm = getenv("COLORTERM").value_or("");
  if (colorTerm == "truecolor" || colorTerm == "24bit" || endsWith(term, "-direct")) {
    return ColorProfile::TrueColor;
  }
  if (term.find("256color") != std::string::npos) return ColorProfile::ANSI256;
  if (term.empty()) return ColorProfile::NoColor;
  return ColorProfile::ANSI16;
}

ColorProfile ProfileForDescriptor(int fd) {
  const Platform& p = CurrentPlatform();
  return DetectProfile(p.isTerminal(fd), p.getenv);
}

}  // namespace zorv::theme::style
