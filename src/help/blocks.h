#pragma once

#include <map>
#include <string>
#include <vector>

#include "printer/printer.h"

namespace zorv::help {

// A help page under construction: one styled text per line.
using Lines = std::vector<printer::Print>;

// The product and version line as a title, an empty line, the usage text,
// an empty line.
void printerTitleAndUsage(Lines& lines, const std::string& usage);

// An empty line, "Options:" and a table of the option keys (in ascending
// byte order) with their help texts.
void buildOptionList(Lines& lines, const std::map<std::string, std::string>& options);

}  // namespace zorv::help
