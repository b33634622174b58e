#pragma once

#include <string>
#include <vector>

#include "support/localize/localize.h"
#include "support/terminal/sanitize.h"

namespace zorv::output {

// Collects message lines and tip lines; String() renders the lines, then a
// "Tip:"/"Tips:" block with each tip indented by four spaces. The arguments
// of formatted lines are taken as outside text (typed values, server texts,
// file names): the formatted line is made safe to print
// (terminal::SanitizeText), so styled text does not belong in them.
class UITextBuilder {
 public:
  UITextBuilder& OutputLine(const localize::Entry& entry);
  UITextBuilder& OutputLineS(std::string text);
  template <typename... A>
  UITextBuilder& OutputLinef(const localize::Entry& entry, const A&... args) {
    lines_.push_back(terminal::SanitizeText(localize::Sprintf(entry, args...)));
    return *this;
  }
  UITextBuilder& TipLine(const localize::Entry& entry);
  template <typename... A>
  UITextBuilder& TipLinef(const localize::Entry& entry, const A&... args) {
    tips_.push_back(terminal::SanitizeText(localize::Sprintf(entry, args...)));
    return *this;
  }
  std::string String() const;

 private:
  std::vector<std::string> lines_;
  std::vector<std::string> tips_;
};

inline UITextBuilder NewTextBuilder() { return {}; }

}  // namespace zorv::output
