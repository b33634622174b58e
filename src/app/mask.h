#pragma once

#include <string>
#include <vector>

namespace zorv::app {

// A copy of the command-line words for the trace in which the values of
// confidential parameters ("--password", "--jwt") are replaced by "***": the word after
// one that contains the key, and whatever follows "=" directly after the key.
std::vector<std::string> maskConfidentialParameterValues(const std::vector<std::string>& words);

}  // namespace zorv::app
