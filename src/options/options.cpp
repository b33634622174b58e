#include "options/options.h"

namespace zorv::options {

Options RunOptions;

void SetFormat(const std::string& format) { RunOptions.Format = format; }

void ResetForTest() { RunOptions = Options{}; }

}  // namespace zorv::options
