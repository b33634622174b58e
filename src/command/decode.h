#pragma once

#include <string>

#include "command/metadata.h"
#include "command/padded_text.h"
#include "support/usererr/usererr.h"

// Reading catalogue documents. Object keys match the record fields without
// regard to letter case and unknown keys are ignored. A key that is left out
// keeps the field's initial value; an explicit null clears lists,
// dictionaries and optional values and keeps texts, numbers, flags and
// records as they are. Of the kinds named in a condition node the first in
// the order ParameterSet, ParameterEquals, OneOf, Not, And, Or, AtMostOneOf
// is kept.
//
// Invalid JSON and values of the wrong type give the user error "Could not
// unmarshal metadata json" whose cause names the place (a JSON pointer) and
// the reason. So does a definition from the server (DecodeMetadata, and a
// definition read from the cache) whose response mapping cases all have a
// condition: the run of a command needs one that applies always. (Without
// any case, every answer is unlisted and so an error.)
//
// These decoders check the whole text and decode every definition at once
// (see load.h for reading a catalogue lazily). A string is parsed in place
// when it has at least 64 bytes of spare capacity behind its end, otherwise
// it is copied once.
namespace zorv::command {

usererr::Result<Metadata> DecodeMetadata(const std::string& json);

// One command definition on its own: the client's built-in commands (no
// response mappings needed) ...
usererr::Result<Definition> DecodeDefinition(const std::string& json);
// ... and one definition of a cached catalogue.
usererr::Result<Definition> DecodeDefinition(const PaddedText& json);

}  // namespace zorv::command
