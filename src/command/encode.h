#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "command/metadata.h"
#include "support/usererr/usererr.h"

// The stored form of catalogue documents: compact JSON with every field of
// every record present, keys spelled and ordered as the records declare them
// (an object type's commands under "actions"), dictionary members in
// ascending order of their names, absent values and empty lists and
// dictionaries as null, and every condition node with all seven kinds, those
// not held as null. Reading the text back gives the same tree.
namespace zorv::command {

// Decodes definitions not yet decoded; one that does not decode gives the
// user error "Could not marshal command metadata" with the decoding error
// as cause.
usererr::Result<std::string> EncodeMetadata(const Metadata& metadata);
// The same for a catalogue loaded lazily from the server's document
// (LoadMetadata), each definition decoded for writing and then dropped: a
// definition that does not decode gives its decoding error, "Could not
// unmarshal metadata json" with the place in the document.
// Room for `expectedSize` bytes is made at once: pages of it that are not
// written to take no memory, and the text does not move while it grows.
usererr::Result<std::string> EncodeServedMetadata(const Metadata& served, size_t expectedSize);
// The same text as EncodeServedMetadata, handed to `sink` in parts (about a
// megabyte each, in order) as it is made, so that the whole text is never
// held in memory. After an error some parts may have been handed on: the
// receiver drops what it got.
// With `places`, the place in the text of each definition written (its
// object), in the order of the catalogue's dictionaries.
struct TextPlace {
  size_t offset = 0;
  size_t length = 0;
};
usererr::MaybeError StreamServedMetadata(const Metadata& served,
                                         const std::function<void(std::string_view)>& sink,
                                         std::vector<TextPlace>* places = nullptr);

}  // namespace zorv::command
