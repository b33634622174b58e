#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "support/localize/localize.h"
#include "terminal/printer/stream.h"
#include "terminal/theme/renderer.h"

namespace zorv::printer {

struct Print;

// A piece of text waiting for an element of the theme.
class StyledText {
 public:
  explicit StyledText(std::string text) : text_(std::move(text)) {}
  const std::string& text() const { return text_; }

  // The text paired with the renderer of the current theme for that element.
  Print Text() const;
  Print Info() const;
  Print Success() const;
  Print Error() const;
  Print Warning() const;
  Print Prompt() const;
  Print Link() const;
  Print Code() const;
  Print Title() const;
  Print BulletPoint() const;
  Print LineNumber() const;  // the theme's ListNumber
  Print Tips() const;        // the theme's Box

 private:
  std::string text_;
};

StyledText EmptyText();
StyledText Simple(std::string text);
StyledText SimpleLines(const std::vector<std::string>& lines);  // joined with "\n"
template <typename... A>
StyledText Localized(const localize::Entry& entry, const A&... args) {
  return StyledText(localize::Sprintf(entry, args...));
}
// A plain format text such as "[%d]" (not a catalogue entry).
template <typename... A>
StyledText Formatted(std::string_view format, const A&... args) {
  const std::array<localize::Arg, sizeof...(A)> list{localize::Arg(args)...};
  return StyledText(localize::Format(format, list));
}

// A text with the renderer it is shown with.
struct Print {
  StyledText text;
  theme::RendererPtr style;

  // Rendered, adapted to what standard output showed at start.
  std::string Sprint() const;
  // Rendered and written to the console stream (standard output, or the
  // error stream with the JSON format) with a line break.
  void Println() const;
  // Rendered, not adapted: for composing texts that are written later.
  std::string String() const;
};

// The elements rendered with their own styles and joined with "\n" (no line
// break at the end); not adapted.
std::string SPrintln(const std::vector<Print>& prints);

// A table drawn by the current theme, shown as Text.
Print Table(const std::vector<std::string>& headers,
            const std::vector<std::vector<std::string>>& rows);

// "Tip:" or "Tips:" and the tips indented by four spaces, one per line, in the
// theme's Box. No tips: an empty text in the Box.
Print TipsBox(const std::vector<std::string>& tips);

// The closing status line of a run, written to the stream with a line break;
// nothing at all for the discarding sink.
void StatusOK(Stream& stream);
void StatusError(Stream& stream);
void StatusFailed(Stream& stream);
void StatusCanceled(Stream& stream);

}  // namespace zorv::printer
