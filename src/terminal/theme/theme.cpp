#include "terminal/theme/theme.h"

#include <map>
#include <memory>
#include <optional>

#include "support/logger/logger.h"
#include "support/usererr/usererr.h"
#include "terminal/console/console.h"
#include "terminal/theme/style/table.h"
#include "terminal/theme/style/terminal.h"

namespace zorv::theme {
namespace {

constexpr int kFallbackWidth = 80;

RendererPtr plainRenderer() {
  static const RendererPtr plain = std::make_shared<styleRenderer>(style::Style{});
  return plain;
}

Theme makeUnstyled() {
  const RendererPtr plain = plainRenderer();
  const RendererPtr cell = NewCustomStyle({WithPadding({0, 1})});
  Theme t{plain, plain, plain, plain, plain, plain, plain, plain, plain,
          plain, plain, plain, plain, cell,  cell,  cell,  plain, {}};
  t.border = {"-", "-", " ", " ", " ", " ", " ", " ", " ", " ", "+", "+", "+"};
  return t;
}

struct State {
  std::optional<Theme> current;  // empty: the unstyled theme
};

State& state() {
  static State s;
  return s;
}

// The themes that can be chosen by name, built when one is chosen (once per
// run), so the default theme takes the terminal width of that moment.
std::map<std::string, Theme> availableThemes() { return {{"default", DefaultTheme()}}; }

}  // namespace

Theme DefaultTheme() {
  Theme t;
  t.Box = NewCustomStyle({WithWidth(terminalWidth() - 2), WithBorderRounded(),
                          WithBorderForeground(kBlue), WithPadding({0, 1})});
  t.Link = NewCustomStyle({WithForeground(kLink)});
  t.Text = NewCustomStyle({});
  t.Info = NewCustomStyle({WithForeground(kGrey)});
  t.Success = NewCustomStyle({WithForeground(kGreen), WithSetString(kIconSuccess)});
  t.Canceled = NewCustomStyle({WithForeground(kWarning), WithSetString(kIconCanceled)});
  t.Warning = NewCustomStyle({WithForeground(kWarning), WithSetString(kIconWarning)});
  t.Error = NewCustomStyle({WithForeground(kRed), WithSetString(kIconError)});
  t.Prompt = NewCustomStyle({WithBold()});
  t.ListNumber = NewCustomStyle({WithForeground(kBlue)});
  t.BulletPoint = NewCustomStyle({WithSetString(kIconBullet)});
  t.Code = NewCustomStyle({WithForeground(kBlue)});
  t.Title =
      NewCustomStyle({WithWidth(terminalWidth()), WithBackground(kBlue), WithPadding({0, 1})});
  t.tableHeader = NewCustomStyle(
      {WithForeground(kBlue), WithBold(), WithUppercaseTransform(), WithAlignCenter()});
  t.tableRowOdd = NewCustomStyle({WithForeground(kLightGrey), WithPadding({0, 1})});
  t.tableRowEven = NewCustomStyle({WithPadding({0, 1})});
  t.tableBorder = NewCustomStyle({WithForeground(kGrey)});
  t.border = style::NormalBorder();
  return t;
}

const Theme& Unstyled() {
  static const Theme unstyled = makeUnstyled();
  return unstyled;
}

Theme testTheme() {
  const auto r = [](const char* name) { return std::make_shared<testRenderer>(name); };
  Theme t{r("Box"),          r("Link"),        r("Text"),  r("Info"),        r("Success"),
          r("Canceled"),     r("Warning"),     r("Error"), r("Prompt"),      r("ListNumber"),
          r("BulletPoint"),  r("Code"),        r("Title"), r("TableHeader"), r("TableRowOdd"),
          r("TableRowEven"), r("TableBorder"), {}};
  t.border = {"-", "-", "|", "|", "+", "+", "+", "+", "+", "+", "+", "+", "+"};
  return t;
}

const Theme& CurrentTheme() {
  const State& s = state();
  return s.current ? *s.current : Unstyled();
}

void SetTheme(const std::string& name) {
  if (name == "none") {
    state().current.reset();
    return;
  }
  const std::map<std::string, Theme> themes = availableThemes();
  const auto it = themes.find(name);
  if (it == themes.end()) usererr::InternalError("Unknown theme");
  state().current = it->second;
}

void SetTestTheme() { state().current = testTheme(); }

void SelectTheme(const std::string& themeSetting) {
  const auto& getenv = console::Current().Capabilities().getenv;
  if (getenv("ZORV_USE_TEST_THEME") == std::optional<std::string>("true")) {
    SetTestTheme();
    return;
  }
  if (!getenv("NO_COLOR").value_or("").empty()) {
    logger::Log(localize::LogNoColor);
    return;
  }
  logger::Logf(localize::LogTheme, themeSetting);
  SetTheme(themeSetting);
}

int terminalWidth() {
  console::Console& console = console::Current();
  const int columns = console.Capabilities().columns(console.Out());
  return columns > 0 ? columns : kFallbackWidth;
}

std::string RenderTable(const std::vector<std::string>& headers,
                        const std::vector<std::vector<std::string>>& rows) {
  const Theme& t = CurrentTheme();
  const style::Style header = t.tableHeader->style();
  const style::Style odd = t.tableRowOdd->style();
  const style::Style even = t.tableRowEven->style();
  style::Table table;
  table.Headers(headers).Border(t.border).BorderStyle(t.tableBorder->style());
  table.StyleFunc([&](int row) -> const style::Style& {
    if (row == style::Table::kHeaderRow) return header;
    return row % 2 == 0 ? odd : even;
  });
  for (const auto& r : rows) table.Row(r);
  table.Width(terminalWidth());
  return table.Render();
}

}  // namespace zorv::theme
