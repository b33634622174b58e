#include "support/usererr/output.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace zorv::output {
namespace {

struct LayoutCase {
  std::string name;
  std::function<void(UITextBuilder&)> fill;
  std::string want;
};

TEST(TextBuilder, Layout) {
  const std::vector<LayoutCase> cases = {
      {"empty", [](UITextBuilder&) {}, ""},
      {"one line", [](UITextBuilder& b) { b.OutputLineS("A"); }, "A"},
      {"line and one tip",
       [](UITextBuilder& b) { b.OutputLineS("A").TipLine(localize::SettingsSetResetTip); },
       "A\n\nTip:\n    To see current values, use 'zorv list config'."},
      {"two lines, two tips",
       [](UITextBuilder& b) {
         b.OutputLineS("A").TipLinef(localize::AppServerProblemHint, "C");
         b.OutputLineS("B").TipLine(localize::SettingsSetResetTip);
       },
       "A\nB\n\nTips:\n    If the problem persists, contact support at component 'C'.\n"
       "    To see current values, use 'zorv list config'."},
      {"tips only",
       [](UITextBuilder& b) {
         for (int i = 0; i < 3; ++i) b.TipLine(localize::GeneratorTip);
       },
       "Tips:\n    Tip:\n    Tip:\n    Tip:"},
      {"empty line kept",
       [](UITextBuilder& b) { b.OutputLineS("A").OutputLineS("").OutputLineS("B"); }, "A\n\nB"},
      {"unformatted text keeps %", [](UITextBuilder& b) { b.OutputLineS("100% %s %%"); },
       "100% %s %%"},
      {"entries are formatted",
       [](UITextBuilder& b) {
         b.OutputLine(localize::AppHelpUsingCacheSuffix)
             .OutputLinef(localize::FavoriteSelectionPrompt, 8192);
       },
       "%!s(MISSING) Displaying help from cache...\nSelect Global Account favorites: (8,192 "
       "entries)"},
      {"outside text in arguments is shown, not executed",
       [](UITextBuilder& b) {
         b.OutputLinef(localize::CommandErrorUnknownParameter, "-x\x1b]0;owned\x07")
             .TipLinef(localize::AppServerProblemHint,
                       "\xe2\x80\xae"
                       "c");
       },
       "Unknown parameter: -x\\u001b]0;owned\\u0007\n\nTip:\n    If the problem persists, "
       "contact support at component '\\u202ec'."},
  };
  for (const auto& c : cases) {
    UITextBuilder b = NewTextBuilder();
    c.fill(b);
    EXPECT_EQ(b.String(), c.want) << c.name;
  }
}

}  // namespace
}  // namespace zorv::output
