#pragma once

#include <map>
#include <string>
#include <vector>

#include "command/definition.h"
#include "help/reusable_texts.h"
#include "terminal/printer/printer.h"

namespace zorv::help {

// A help page under construction: one styled text per line.
using Lines = std::vector<printer::Print>;

// The product and version line as a title, an empty line, the usage text,
// an empty line.
void printerTitleAndUsage(Lines& lines, const std::string& usage);

// An empty line, "Options:" and a table of the option keys (in ascending
// byte order) with their help texts.
void buildOptionList(Lines& lines, const std::map<std::string, std::string>& options);

// An empty line, "Documentation:" and the three documentation links, each
// indented by four spaces as a bullet point.
void documentationBlock(Lines& lines, const reusableTexts& texts);

// An empty line and the tips box ("Tip:" for one tip, "Tips:" for more).
void tipsBox(Lines& lines, const std::vector<std::string>& tips);

// The text with the marker of its command's compatibility mode in front:
// "*" for "compatible", "**" for "not-supported", none otherwise.
std::string Marked(command::CompatibilityKind mode, const std::string& text,
                   const reusableTexts& texts);

// The notice that explains the markers of compatible ("*") and not
// supported ("**") commands: an empty line, the header, one hint per kind
// that is shown and the download link. Empty when neither is shown.
Lines buildUpdateClientWarning(bool hasCompatible, bool hasNotSupported,
                               const reusableTexts& texts);

// The notice of buildUpdateClientWarning as one line with the given
// renderer: an empty line when there is nothing to explain.
printer::Print UpdateClientWarningLine(bool hasCompatible, bool hasNotSupported,
                                       const reusableTexts& texts, bool asInfo);

}  // namespace zorv::help
