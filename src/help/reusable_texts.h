#pragma once

#include <string>

namespace zorv::help {

// Texts shared by the help pages, already styled with the current theme.
// Commands inside them are styled as Code and keep that styling when the
// surrounding line is styled again; the documentation links as Link.
struct reusableTexts {
  std::string ZorvHelpDirective;   // "zorv help"
  std::string ZorvExecutableName;  // "zorv"
  std::string Usage;               // Usage: zorv [OPTIONS] ACTION GROUP/OBJECT PARAMS
  std::string TargetHelpHint;
  std::string FeedbackHint;
  std::string LoginHint;
  std::string GeneralHelpHeader;  // styled as Info
  std::string GeneralHelpHint;
  std::string ShowHelpHint;
  std::string HelpExampleCmdHeader;
  std::string CompatibleMarker;              // "*"
  std::string CompatibleMarkerWithIndent;    // "   *"
  std::string NotSupportedMarker;            // "**"
  std::string NotSupportedMarkerWithIndent;  // "  **"
  std::string Documentation;
  std::string CommandReference;
  std::string GettingStarted;
  std::string ConceptsHowTo;
  std::string ObjectHelpExampleHeader;
};

// Built afresh for every page, with the theme current at the time.
reusableTexts makeReusableTexts();

}  // namespace zorv::help
