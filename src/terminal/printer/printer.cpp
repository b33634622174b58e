#include "terminal/printer/printer.h"

#include "support/text/join.h"
#include "terminal/theme/style/text.h"
#include "terminal/theme/theme.h"

namespace zorv::printer {
namespace {

Print with(const StyledText& t, theme::RendererPtr theme::Theme::*element) {
  return Print{t, theme::CurrentTheme().*element};
}

std::string join(const std::vector<std::string>& parts) { return text::Join(parts, "\n"); }

void status(Stream& stream, std::string_view word, theme::RendererPtr theme::Theme::*element) {
  if (stream.Discards()) return;
  Fprintln(stream, (theme::CurrentTheme().*element)->Render({std::string(word)}));
}

}  // namespace

Print StyledText::Text() const { return with(*this, &theme::Theme::Text); }
Print StyledText::Info() const { return with(*this, &theme::Theme::Info); }
Print StyledText::Success() const { return with(*this, &theme::Theme::Success); }
Print StyledText::Error() const { return with(*this, &theme::Theme::Error); }
Print StyledText::Warning() const { return with(*this, &theme::Theme::Warning); }
Print StyledText::Prompt() const { return with(*this, &theme::Theme::Prompt); }
Print StyledText::Link() const { return with(*this, &theme::Theme::Link); }
Print StyledText::Code() const { return with(*this, &theme::Theme::Code); }
Print StyledText::Title() const { return with(*this, &theme::Theme::Title); }
Print StyledText::BulletPoint() const { return with(*this, &theme::Theme::BulletPoint); }
Print StyledText::LineNumber() const { return with(*this, &theme::Theme::ListNumber); }
Print StyledText::Tips() const { return with(*this, &theme::Theme::Box); }

StyledText EmptyText() { return StyledText(""); }
StyledText Simple(std::string text) { return StyledText(std::move(text)); }
StyledText SimpleLines(const std::vector<std::string>& lines) { return StyledText(join(lines)); }

std::string Print::String() const { return style->Render({text.text()}); }

std::string Print::Sprint() const { return theme::style::Adapt(String(), StartupStdoutProfile()); }

void Print::Println() const {
  Stream& console = Console();
  if (&console != &Stdout()) {
    Fprintln(console, String());
    return;
  }
  console.Write(theme::style::Adapt(String(), StartupStdoutProfile()) + "\n");
}

std::string SPrintln(const std::vector<Print>& prints) {
  std::string out;
  for (size_t i = 0; i < prints.size(); ++i) {
    if (i > 0) out += '\n';
    out += prints[i].String();
  }
  return out;
}

Print Table(const std::vector<std::string>& headers,
            const std::vector<std::vector<std::string>>& rows) {
  return Simple(theme::RenderTable(headers, rows)).Text();
}

Print TipsBox(const std::vector<std::string>& tips) {
  if (tips.empty()) return EmptyText().Tips();
  std::vector<std::string> lines;
  lines.push_back(
      localize::Sprintf(tips.size() == 1 ? localize::GeneratorTip : localize::GeneratorTips));
  for (const std::string& tip : tips) lines.push_back("    " + tip);
  return SimpleLines(lines).Tips();
}

void StatusOK(Stream& stream) { status(stream, "OK", &theme::Theme::Success); }
void StatusError(Stream& stream) { status(stream, "ERROR", &theme::Theme::Error); }
void StatusFailed(Stream& stream) { status(stream, "FAILED", &theme::Theme::Error); }
void StatusCanceled(Stream& stream) { status(stream, "CANCELED", &theme::Theme::Canceled); }

}  // namespace zorv::printer
