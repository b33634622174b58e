#include "support/usererr/output.h"

namespace zorv::output {

UITextBuilder& UITextBuilder::OutputLine(const localize::Entry& entry) {
  lines_.push_back(localize::Sprintf(entry));
  return *this;
}

UITextBuilder& UITextBuilder::OutputLineS(std::string text) {
  lines_.push_back(std::move(text));
  return *this;
}

UITextBuilder& UITextBuilder::TipLine(const localize::Entry& entry) {
  tips_.push_back(localize::Sprintf(entry));
  return *this;
}

std::string UITextBuilder::String() const {
  std::vector<std::string> all = lines_;
  if (!tips_.empty()) {
    if (!lines_.empty()) all.emplace_back();
    all.push_back(
        localize::Sprintf(tips_.size() == 1 ? localize::GeneratorTip : localize::GeneratorTips));
    for (const auto& tip : tips_) all.push_back("    " + tip);
  }
  std::string out;
  for (size_t i = 0; i < all.size(); ++i) {
    if (i > 0) out.push_back('\n');
    out += all[i];
  }
  return out;
}

}  // namespace zorv::output
