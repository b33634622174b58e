#pragma once

#include <string>
#include <vector>

#include "support/localize/localize.h"

namespace zorv::output {

// Collects message lines and tip lines; String() renders the lines, then a
// "Tip:"/"Tips:" block with each tip indented by four spaces.
class UITextBuilder {
 public:
  UITextBuilder& OutputLine(const localize::Entry& entry);
  UITextBuilder& OutputLineS(std::string text);
  template <typename... A>
  UITextBuilder& OutputLinef(const localize::Entry& entry, const A&... args) {
    lines_.push_back(localize::Sprintf(entry, args...));
    return *this;
  }
  UITextBuilder& TipLine(const localize::Entry& entry);
  template <typename... A>
  UITextBuilder& TipLinef(const localize::Entry& entry, const A&... args) {
    tips_.push_back(localize::Sprintf(entry, args...));
    return *this;
  }
  std::string String() const;

 private:
  std::vector<std::string> lines_;
  std::vector<std::string> tips_;
};

inline UITextBuilder NewTextBuilder() { return {}; }

}  // namespace zorv::output
