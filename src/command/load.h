#pragma once

#include "command/metadata.h"
#include "command/padded_text.h"
#include "support/usererr/usererr.h"

// Reading catalogue documents. Object keys match the record fields without
// regard to letter case and unknown keys are ignored (their values must
// still be JSON). A key that is left out keeps the field's initial value; an
// explicit null clears lists, dictionaries and optional values and keeps
// texts, numbers, flags and records as they are. Of the kinds named in a
// condition node the first in the order ParameterSet, ParameterEquals,
// OneOf, Not, And, Or, AtMostOneOf is kept.
//
// Invalid JSON and values of the wrong type give the user error "Could not
// unmarshal metadata json" whose cause names the place (a JSON pointer) and
// the reason. So does a definition whose response mapping cases all have a
// condition: the run of a command needs one that applies always. (Without
// any case, every answer is unlisted and so an error.)
//
// The text must stay as it is while anything read from it is in use.
namespace zorv::command {

// A whole catalogue, read lazily: groups, object types, aliases and the
// summary of each command are decoded at once, each definition only when it
// is asked for (Command::Get); the result keeps the text. The text is checked
// as far as it is read: the JSON structure and UTF-8 of the whole text, the
// values of everything but the definitions' other fields. A definition that
// turns out damaged later gives its decoding error from Command::Get.
usererr::Result<Metadata> LoadMetadata(const PaddedText& text);

// One command definition, decoded and checked whole: a definition of a
// catalogue read lazily, or one on its own.
usererr::Result<Definition> DecodeDefinition(const PaddedText& text);

}  // namespace zorv::command
