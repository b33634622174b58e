#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "command/cache/cache.h"
#include "command/definition.h"
#include "command/execution/accessor.h"
#include "command/execution/execution.h"
#include "command/metadata.h"
#include "storage/configuration/configuration.h"
#include "support/usererr/usererr.h"

namespace zorv::wait {

// The command catalogue of the configured server.
using MetadataLoader = std::function<usererr::Result<command::Metadata>()>;

// The catalogue of the configured server through the commands cache.
MetadataLoader CachedMetadataLoader(command::cache::MetadataCache& metadata,
                                    const configuration::Reader& config);

// The polling command of a wait: its command-line words (action and
// group/object word included) and its execution.
struct WaitCommand {
  std::vector<std::string> Arguments;
  command::Execution Execution;
};

// Builds the polling command from the template of the wait configuration.
// A reference in braces ("{name}", or a run of words from "{..." to "...}")
// that names a parameter of the starting command takes that parameter's
// value from the starting call; any other reference is a query run on the
// JSON body of the starting command's answer. The first two words must name
// a command of the catalogue. Every failure has exit code 1 and comes before
// anything is polled.
usererr::Result<WaitCommand> GetWaitCommand(
    const MetadataLoader& loadMetadata, std::string_view waitCommand, std::string_view responseBody,
    const std::map<std::string, command::Parameter>& originalCommandParameters,
    const command::ParameterValueAccessor& originalCommandParameterValues);

// The text of the single result of the query on the body; an error when the
// body is not JSON or the query gives no value.
usererr::Result<std::string> queryValueFromResponseBody(std::string_view reference,
                                                        std::string_view responseBody);

// The value for one reference of the template.
usererr::Result<std::string> resolveReference(
    std::string_view reference, std::string_view responseBody,
    const std::map<std::string, command::Parameter>& originalCommandParameters,
    const command::ParameterValueAccessor& originalCommandParameterValues);

}  // namespace zorv::wait
