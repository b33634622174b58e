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

std::string EncodeConfiguration(const ConfigurationFile& file);

// Decodes text into file: keys are matched without regard to letter case and
// unknown keys are ignored; fields the text does not name keep their value.
// A text that is not JSON, or a value of the wrong kind, is a technical error.
usererr::MaybeError DecodeConfiguration(std::string_view text, ConfigurationFile& file);

// The user error for a configuration file at path that cannot be decoded.
usererr::Error UndecodableConfiguration(std::string_view path, const usererr::Error& cause);

}  // namespace zorv::configuration
