#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "command/cache/mapped_file.h"
#include "command/encode.h"
#include "command/metadata.h"
#include "command/padded_text.h"
#include "support/usererr/usererr.h"

// The index beside the commands cache file: the entity tag and server
// version, the groups, object types and their aliases, and per command its
// action word, the summary fields lists need (Command::Hidden, Experimental,
// Summary, Index, CompatibilityMode) and where its definition lies in the cache file. With it a
// run finds a command and lists commands without reading the catalogue: it
// reads the index and then only the pages of the definitions it decodes.
//
// The index names the version of the cache file it describes by its stamp
// (size, modification time, inode) and by the entity tag at the start of
// the file. An index that does not match, cannot be read or is damaged is
// built again from the cache file.
namespace zorv::command::cache {

// The index of a catalogue just loaded from `file` with LoadMetadata (every
// definition still undecoded), for the file of `stamp`. Nothing when the file
// is not in the written form of EncodeMetadata, whose start the index checks.
std::optional<std::string> EncodeIndex(const Metadata& metadata, const PaddedText& file,
                                       const FileStamp& stamp);
// The same for the catalogue `written` into a file with the stamp, the
// places of its definitions in that file given in the order of its
// dictionaries (StreamServedMetadata); nothing when they do not fit.
std::optional<std::string> EncodeIndexOfWritten(const Metadata& written,
                                                const std::vector<TextPlace>& places,
                                                const FileStamp& stamp);

// The catalogue of `file` as `index` describes it, its definitions left in
// `file` undecoded; nothing when the index does not describe this file.
std::optional<Metadata> DecodeIndex(std::string_view index, const PaddedText& file,
                                    const FileStamp& stamp);

// DecodeIndex narrowed to one group: the catalogue with only the group that
// `groupWord` names, by its name or else as the first group (in name order)
// with that alias, so that Metadata::FindCommand of a qualified type whose
// group part is `groupWord` finds in it what it finds in the whole catalogue;
// no group when none matches. The other groups are stepped over without
// being read, so a look-up costs the same whatever the catalogue's size.
std::optional<Metadata> DecodeIndexGroup(std::string_view index, const PaddedText& file,
                                         const FileStamp& stamp, std::string_view groupWord);

// Where the index of a cache file lives and how it is written.
struct IndexFiles {
  std::string cachePath;  // the commands cache file
  std::string indexPath;  // its index
  // Replaces the index file; failures only cost a later rebuild.
  std::function<void(std::string_view bytes)> writeIndex;
};

// The cached catalogue read through its index: the index and the pages of
// the definitions that are decoded. Without a matching index the whole file
// is loaded and the index written for the next run. The file error of the
// cache file, or the decoding error of a damaged one.
usererr::Result<Metadata> LoadIndexedCatalogue(const IndexFiles& files);
// Writes the index of the cache file that was just written with `text`, its
// whole content, from the text and the catalogue `loaded` from it with
// LoadMetadata instead of reading the file back. Nothing is written when
// the file is no longer the one written (another size): the next run builds
// the index then.
void IndexWrittenCatalogue(const IndexFiles& files, const PaddedText& text, const Metadata& loaded);
// Writes the index of the cache file just written in parts from the
// catalogue and the places of its definitions, without reading the file;
// nothing when the file is no longer the one written (another size).
void IndexStreamedCatalogue(const IndexFiles& files, const Metadata& written,
                            const std::vector<TextPlace>& places, size_t size);
// The same narrowed to the group of DecodeIndexGroup. Without a matching
// index, the whole catalogue (loaded as above).
usererr::Result<Metadata> LoadIndexedCatalogueGroup(const IndexFiles& files,
                                                    std::string_view groupWord);

}  // namespace zorv::command::cache
