#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "command/definition.h"
#include "command/execution/accessor.h"
#include "format/text/text.h"

namespace zorv::format {

// Turns a response body into the text to print, by the renderings of the
// response mapping entry chosen for the command's result code.
class Formatter {
 public:
  virtual ~Formatter() = default;

  // With the output format "json" the body as indented JSON;
  // otherwise the entry's renderings in order, separated by an empty line.
  // A table or object that cannot be built gives the indented JSON of the
  // body alone instead, and a body that is not JSON either the body as it
  // came. The queries of one call share one budget of time for the query
  // engine; queries left when it is spent show "<null>". Never fails;
  // problems are traced.
  virtual std::string Format(std::string_view body) const = 0;

  // Whether one of the renderings has the format "raw".
  virtual bool HasRawRendering() const = 0;
};

// The formatter for an entry and the values of the call (both kept; the
// accessor sees later changes of the call's values). `outputFormat` is the
// format the output is asked for in ("json" ignores the renderings).
std::unique_ptr<Formatter> NewFormatter(const command::ResponseMappingEntry& responseMapping,
                                        const command::ParameterValueAccessor& parameterValues,
                                        std::string_view outputFormat);

// The formatter for renderings whose text templates get their parameter
// placeholders replaced by `replaceParameters`.
std::unique_ptr<Formatter> NewFormatterForRenderings(std::vector<command::Rendering> renderings,
                                                     text::ParameterReplacer replaceParameters,
                                                     std::string_view outputFormat);

// A body for an error message: whole up to 1000 bytes; otherwise its first
// 1000 bytes (cut even inside a character) and a line telling how many
// bytes are not shown. Made safe to print (terminal::SanitizeText).
std::string CutoffAndAddHint(std::string_view body);

}  // namespace zorv::format
