#include "help/invalid_option_help.h"

#include "help/blocks.h"
#include "help/results.h"
#include "help/reusable_texts.h"
#include "support/options/options.h"

namespace zorv::help {

result::RunResult BuildInvalidClientOptionHelp(const std::string& key, const std::string& prefix) {
  const reusableTexts texts = makeReusableTexts();
  Lines lines;
  lines.push_back(printer::Formatted("%s: %s", prefix, key).Text());
  lines.push_back(printer::EmptyText().Text());
  lines.push_back(printer::Simple(texts.Usage).Text());
  buildOptionList(lines, options::KeyToHelp());
  lines.push_back(printer::Simple(texts.ShowHelpHint).Text());
  return errorResult(printer::SPrintln(lines));
}

}  // namespace zorv::help
