#pragma once

#include "command/metadata.h"
#include "command/padded_text.h"
#include "support/usererr/usererr.h"

// Reading a catalogue lazily, for the cache that every run and every
// completion request reads: groups, object types, aliases and the summary of
// each command are decoded at once, each definition only when it is asked
// for (Command::Get). The text must stay as it is; the result keeps it.
//
// The text is checked as far as it is read: the JSON structure and UTF-8 of
// the whole text, the values of everything but the definitions' other
// fields. A definition that turns out damaged later gives its decoding error
// from Command::Get. Key matching and null handling are those of
// DecodeMetadata; errors are the same user error.
namespace zorv::command {

usererr::Result<Metadata> LoadMetadata(const PaddedText& text);

}  // namespace zorv::command
