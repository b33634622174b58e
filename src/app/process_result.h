#pragma once

#include <functional>
#include <optional>
#include <string>

#include "support/result/result.h"
#include "terminal/printer/stream.h"

namespace zorv::app {

// Tells whether the cache directory is usable: nullopt when it is, otherwise
// the root directory of the cache files (empty when it cannot be found, which
// the warning then says instead of naming a folder).
using CacheWarningDir = std::function<std::optional<std::string>()>;

// Prints the run result: the error text to the error stream, the output text
// to standard output, then on the error stream the server message lines, the
// cache warning, the status word (unless hidden) and a closing blank line. A
// successful run with the JSON format writes nothing to the error stream.
// An empty cacheWarningDir counts as healthy. An answer to a completion
// request (result::Answer, AnswerError) is written as it is, with nothing
// around it and no health check; failed output makes it exit code 1.
//
// Returns the exit code to end with: the result's, except when writing to
// standard output failed during the run (other than for a reader that went
// away): then the failure is told on the error stream after the error text
// and a successful run ends as an error (1), with its status word.
int processResult(const result::RunResult& r, const CacheWarningDir& cacheWarningDir = {});

// The same with the destination streams given.
int processResult(const result::RunResult& r, const CacheWarningDir& cacheWarningDir,
                  printer::Stream& out, printer::Stream& err);

}  // namespace zorv::app
