#pragma once

#include <string>
#include <string_view>

#include "storage/configuration/mutable_configuration.h"
#include "support/usererr/usererr.h"

// The configuration file: one JSON object with the fields in file order,
// indented by four spaces, null for lists and dictionaries never set,
// dictionary keys in ascending byte order, "<", ">" and "&" escaped, no line
// break at the end.
namespace zorv::configuration {

std::string encodeConfiguration(const configurationFile& file);

// Decodes text into file: keys are matched without regard to letter case and
// unknown keys are ignored; fields the text does not name keep their value.
// A text that is not JSON, or a value of the wrong kind, is a technical error.
usererr::MaybeError decodeConfiguration(std::string_view text, configurationFile& file);

// The user error for a configuration file at path that cannot be decoded.
usererr::Error undecodableConfiguration(std::string_view path, const usererr::Error& cause);

}  // namespace zorv::configuration
