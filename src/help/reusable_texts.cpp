#include "help/reusable_texts.h"

#include "help/links.h"
#include "support/localize/localize.h"
#include "terminal/printer/printer.h"

namespace zorv::help {
namespace {

std::string code(std::string text) { return printer::Simple(std::move(text)).Code().String(); }

std::string link(std::string_view address) {
  return printer::Simple(std::string(address)).Link().String();
}

}  // namespace

reusableTexts makeReusableTexts() {
  using namespace localize;  // NOLINT: the catalogue entries
  reusableTexts t;
  t.ZorvHelpDirective = code("zorv help");
  t.ZorvExecutableName = code("zorv");
  t.Usage = Sprintf(GeneratorUsage, t.ZorvExecutableName + " [OPTIONS] " + "ACTION" + " " +
                                        "GROUP/OBJECT" + " PARAMS");
  t.TargetHelpHint = Sprintf(GeneratorInfoTipExecutionInCurrentTarget,
                             t.ZorvExecutableName + " " + code("target"));
  t.FeedbackHint = Sprintf(GeneratorInfoTipFeedback, t.ZorvExecutableName + " " + code("feedback"));
  t.LoginHint = Sprintf(GeneratorLoginHint, t.ZorvExecutableName, code("login"),
                        t.ZorvHelpDirective, code("login"));
  t.GeneralHelpHeader = printer::Localized(GeneratorGeneralHelpHeader).Info().String();
  t.GeneralHelpHint = Sprintf(GeneratorGeneralHelpHint, t.ZorvHelpDirective);
  t.ShowHelpHint = Sprintf(GeneratorShowHelpHint, t.ZorvHelpDirective, link(kCommandReferenceLink));
  t.HelpExampleCmdHeader = Sprintf(GeneratorHelpExampleCmdHeader);
  t.CompatibleMarker = "*";
  t.CompatibleMarkerWithIndent = "   " + t.CompatibleMarker;
  t.NotSupportedMarker = "**";
  t.NotSupportedMarkerWithIndent = "  " + t.NotSupportedMarker;
  t.Documentation = Sprintf(GeneratorDocumentation);
  t.CommandReference = Sprintf(GeneratorDocumentationCommandReference, link(kCommandReferenceLink));
  t.GettingStarted = Sprintf(GeneratorDocumentationGettingStarted, link(kGettingStartedLink));
  t.ConceptsHowTo = Sprintf(GeneratorDocumentationConcepts, link(kConceptsHowToLink));
  t.ObjectHelpExampleHeader = Sprintf(GeneratorObjectHelpExampleHeader);
  return t;
}

}  // namespace zorv::help
