#include "help/blocks.h"

#include "help/links.h"
#include "support/client/client.h"
#include "support/localize/localize.h"

namespace zorv::help {

void printerTitleAndUsage(Lines& lines, const std::string& usage) {
  lines.push_back(printer::Simple(client::ProductAndVersion()).Title());
  lines.push_back(printer::EmptyText().Text());
  lines.push_back(printer::Simple(usage).Text());
  lines.push_back(printer::EmptyText().Text());
}

void buildOptionList(Lines& lines, const std::map<std::string, std::string>& options) {
  lines.push_back(printer::EmptyText().Text());
  lines.push_back(printer::Localized(localize::GeneratorOptionsHeader).Text());
  std::vector<std::vector<std::string>> rows;
  for (const auto& [key, help] : options) rows.push_back({key, help});  // the map keeps byte order
  lines.push_back(
      printer::Table({localize::Sprintf(localize::GeneratorGeneralTableHeaderOption),
                      localize::Sprintf(localize::GeneratorGeneralTableHeaderDescription)},
                     rows));
}

void documentationBlock(Lines& lines, const reusableTexts& texts) {
  lines.push_back(printer::EmptyText().Text());
  lines.push_back(printer::Simple(texts.Documentation).Text());
  for (const std::string* entry :
       {&texts.CommandReference, &texts.GettingStarted, &texts.ConceptsHowTo}) {
    lines.push_back(printer::Simple("    " + *entry).BulletPoint());
  }
}

void tipsBox(Lines& lines, const std::vector<std::string>& tips) {
  lines.push_back(printer::EmptyText().Text());
  lines.push_back(printer::TipsBox(tips));
}

std::string Marked(command::CompatibilityKind mode, const std::string& text,
                   const reusableTexts& texts) {
  if (mode == command::CompatibilityKind::Compatible) return texts.CompatibleMarker + text;
  if (mode == command::CompatibilityKind::NotSupported) return texts.NotSupportedMarker + text;
  return text;
}

Lines buildUpdateClientWarning(bool hasCompatible, bool hasNotSupported,
                               const reusableTexts& texts) {
  Lines lines;
  if (!hasCompatible && !hasNotSupported) return lines;
  lines.push_back(printer::EmptyText().Text());
  lines.push_back(printer::Localized(localize::GeneratorUpdateNoticeHeader).Text());
  if (hasCompatible) {
    lines.push_back(printer::Simple(texts.CompatibleMarkerWithIndent +
                                    localize::Sprintf(localize::GeneratorCompatibleCommandHint))
                        .Text());
  }
  if (hasNotSupported) {
    lines.push_back(printer::Simple(texts.NotSupportedMarkerWithIndent +
                                    localize::Sprintf(localize::GeneratorUpdateClientHint))
                        .Text());
  }
  lines.push_back(
      printer::Simple("    " + localize::Sprintf(localize::GeneratorDownloadClientLinkLabel,
                                                 std::string(kDownloadClientLink)))
          .Text());
  return lines;
}

printer::Print UpdateClientWarningLine(bool hasCompatible, bool hasNotSupported,
                                       const reusableTexts& texts, bool asInfo) {
  const printer::StyledText notice = printer::Simple(
      printer::SPrintln(buildUpdateClientWarning(hasCompatible, hasNotSupported, texts)));
  return asInfo ? notice.Info() : notice.Text();
}

}  // namespace zorv::help
