#include "command/cache/index.h"

#include <charconv>
#include <cstdint>

#include "command/load.h"
#include "platform/files.h"
#include "storage/file/file_error.h"
#include "support/json/json.h"

namespace zorv::command::cache {
namespace {

constexpr std::string_view kHeader = "zorv commands index 3\n";
constexpr std::string_view kFooter = "end\n";
// An index is a small fraction of its catalogue; anything larger is not one.
constexpr size_t kMaxIndexSize = 64u << 20;
constexpr std::uint64_t kHidden = 1;
constexpr std::uint64_t kExperimental = 2;

// The start of a cache file in the written form: the entity tag and the
// server version come first, then the groups.
std::string writtenFormStart(const std::string& etag, const std::string& serverVersion) {
  json::Writer w;
  w.BeginObject().Key("ETag").String(etag).Key("ServerVersion").String(serverVersion).Key("Groups");
  return w.str();
}

// Numbers are decimal and end with a space; texts are their length in bytes
// as a number followed by the bytes, so any byte may occur in them.
class Writer {
 public:
  explicit Writer(std::string& out) : out_(out) {}
  void number(std::int64_t n) {
    out_ += std::to_string(n);
    out_ += ' ';
  }
  void text(std::string_view s) {
    number(static_cast<std::int64_t>(s.size()));
    out_.append(s);
  }
  void texts(const std::vector<std::string>& list) {
    number(static_cast<std::int64_t>(list.size()));
    for (const std::string& s : list) text(s);
  }

 private:
  std::string& out_;
};

class Reader {
 public:
  explicit Reader(std::string_view in) : in_(in) {}
  bool literal(std::string_view s) {
    if (!in_.starts_with(s)) return false;
    in_.remove_prefix(s.size());
    return true;
  }
  bool number(std::int64_t& n) {
    const char* end = in_.data() + in_.size();
    const auto [p, ec] = std::from_chars(in_.data(), end, n);
    if (ec != std::errc() || p == end || *p != ' ') return false;
    in_.remove_prefix(static_cast<size_t>(p - in_.data()) + 1);
    return true;
  }
  // A count of items that each take at least one more byte of the input.
  bool count(size_t& n) {
    std::int64_t v = 0;
    if (!number(v) || v < 0 || static_cast<std::uint64_t>(v) > in_.size()) return false;
    n = static_cast<size_t>(v);
    return true;
  }
  bool text(std::string& s) {
    std::string_view v;
    if (!view(v)) return false;
    s.assign(v);
    return true;
  }
  // A text without copying it: `v` points into the input.
  bool view(std::string_view& v) {
    size_t size = 0;
    if (!count(size)) return false;
    v = in_.substr(0, size);
    in_.remove_prefix(size);
    return true;
  }
  bool texts(std::vector<std::string>& list) {
    size_t n = 0;
    if (!count(n)) return false;
    list.resize(n);
    for (std::string& s : list) {
      if (!text(s)) return false;
    }
    return true;
  }
  bool atEnd() const { return in_.empty(); }

 private:
  std::string_view in_;
};

void writeStamp(Writer& w, const FileStamp& stamp) {
  w.number(static_cast<std::int64_t>(stamp.size));
  w.number(stamp.modifiedNs);
  w.number(static_cast<std::int64_t>(stamp.inode));
}

bool readCommand(Reader& r, const PaddedText& file, std::map<std::string, Command>& commands) {
  std::string action;
  std::int64_t offset = 0, length = 0, index = 0, flags = 0;
  CommandSummary summary;
  if (!r.text(action) || !r.number(offset) || !r.number(length) || !r.number(index) ||
      !r.number(flags) || !r.text(summary.Summary) || !r.text(summary.CompatibilityMode)) {
    return false;
  }
  const std::string_view text = file.Text();
  if (offset < 0 || length < 0 || static_cast<std::uint64_t>(offset) > text.size() ||
      static_cast<std::uint64_t>(length) > text.size() - static_cast<size_t>(offset) ||
      index < INT32_MIN || index > INT32_MAX) {
    return false;
  }
  summary.Index = static_cast<int>(index);
  summary.Hidden = (flags & kHidden) != 0;
  summary.Experimental = (flags & kExperimental) != 0;
  Command& command = commands[std::move(action)];
  if (length > 0) {
    const std::string_view definition =
        text.substr(static_cast<size_t>(offset), static_cast<size_t>(length));
    command = Command::Undecoded(file.Slice(definition), std::move(summary));
  }
  return true;
}

bool readObjectType(Reader& r, const PaddedText& file, std::map<std::string, ObjectType>& types) {
  std::string name;
  ObjectType type;
  size_t commands = 0;
  if (!r.text(name) || !r.texts(type.Aliases) || !r.count(commands)) return false;
  for (size_t i = 0; i < commands; ++i) {
    if (!readCommand(r, file, type.Commands)) return false;
  }
  types[std::move(name)] = std::move(type);
  return true;
}

// A group's record: its summary, aliases and object types. In the index it
// follows the group's name as one text, so that a look-up can step over the
// groups it does not need without reading them.
bool readGroupRecord(std::string_view record, const PaddedText& file, Group& group) {
  Reader r(record);
  size_t types = 0;
  if (!r.text(group.Summary) || !r.texts(group.Aliases) || !r.count(types)) return false;
  for (size_t i = 0; i < types; ++i) {
    if (!readObjectType(r, file, group.ObjectTypes)) return false;
  }
  return r.atEnd();
}

// Whether a group record lists `word` among the group's aliases.
bool recordHasAlias(std::string_view record, std::string_view word) {
  Reader r(record);
  std::string_view summary, alias;
  size_t aliases = 0;
  if (!r.view(summary) || !r.count(aliases)) return false;
  for (size_t i = 0; i < aliases; ++i) {
    if (!r.view(alias)) return false;
    if (alias == word) return true;
  }
  return false;
}

// The index's start up to the groups: the stamp, which must be `stamp`, and
// the entity tag and server version, which must be those at the start of
// `file`. `r` is left at the first group.
bool readIndexStart(Reader& r, const PaddedText& file, const FileStamp& stamp, Metadata& metadata,
                    size_t& groups) {
  std::int64_t size = 0, modified = 0, inode = 0;
  if (!r.literal(kHeader) || !r.number(size) || !r.number(modified) || !r.number(inode)) {
    return false;
  }
  const FileStamp found{static_cast<std::uint64_t>(size), modified,
                        static_cast<std::uint64_t>(inode)};
  if (!(found == stamp)) return false;
  if (!r.text(metadata.ETag) || !r.text(metadata.ServerVersion) || !r.count(groups)) {
    return false;
  }
  return file.Text().starts_with(writtenFormStart(metadata.ETag, metadata.ServerVersion));
}

// The index file's content, mapped: a look-up of one group touches only the
// pages it steps through, and nothing is copied; nothing when it is missing,
// no regular file or too large to be an index.
std::optional<platform::FileContent> readIndexFile(const std::string& path) {
  platform::FileContent content;
  if (!platform::MapSmallRegularFile(path, kMaxIndexSize, content)) return std::nullopt;
  return content;
}

}  // namespace

namespace {

// The index of a catalogue; `place` gives the offset and length of a
// command's definition in the file, nothing when it cannot.
template <typename Place>
std::optional<std::string> encodeIndex(const Metadata& metadata, const FileStamp& stamp,
                                       Place&& place) {
  std::string out(kHeader);
  Writer w(out);
  writeStamp(w, stamp);
  w.text(metadata.ETag);
  w.text(metadata.ServerVersion);
  w.number(static_cast<std::int64_t>(metadata.Groups.size()));
  std::string record;
  for (const auto& [groupName, group] : metadata.Groups) {
    record.clear();
    Writer g(record);
    g.text(group.Summary);
    g.texts(group.Aliases);
    g.number(static_cast<std::int64_t>(group.ObjectTypes.size()));
    for (const auto& [typeName, type] : group.ObjectTypes) {
      g.text(typeName);
      g.texts(type.Aliases);
      g.number(static_cast<std::int64_t>(type.Commands.size()));
      for (const auto& [action, command] : type.Commands) {
        std::int64_t offset = 0, length = 0;
        if (!place(command, offset, length)) return std::nullopt;
        g.text(action);
        g.number(offset);
        g.number(length);
        g.number(command.Index());
        g.number(static_cast<std::int64_t>((command.Hidden() ? kHidden : 0) |
                                           (command.Experimental() ? kExperimental : 0)));
        g.text(command.Summary());
        g.text(command.CompatibilityMode());
      }
    }
    w.text(groupName);
    w.text(record);
  }
  out.append(kFooter);
  return out;
}

}  // namespace

std::optional<std::string> EncodeIndex(const Metadata& metadata, const PaddedText& file,
                                       const FileStamp& stamp) {
  const std::string_view text = file.Text();
  if (!text.starts_with(writtenFormStart(metadata.ETag, metadata.ServerVersion))) {
    return std::nullopt;
  }
  return encodeIndex(metadata, stamp,
                     [text](const Command& command, std::int64_t& offset, std::int64_t& length) {
                       if (const auto definition = command.DocumentText()) {
                         if (definition->data() < text.data() ||
                             definition->data() + definition->size() > text.data() + text.size()) {
                           return false;
                         }
                         offset = definition->data() - text.data();
                         length = static_cast<std::int64_t>(definition->size());
                       }
                       return true;
                     });
}

std::optional<std::string> EncodeIndexOfWritten(const Metadata& written,
                                                const std::vector<TextPlace>& places,
                                                const FileStamp& stamp) {
  size_t next = 0;
  std::optional<std::string> index =
      encodeIndex(written, stamp, [&](const Command&, std::int64_t& offset, std::int64_t& length) {
        if (next == places.size() || places[next].offset + places[next].length > stamp.size) {
          return false;
        }
        offset = static_cast<std::int64_t>(places[next].offset);
        length = static_cast<std::int64_t>(places[next].length);
        ++next;
        return true;
      });
  if (next != places.size()) return std::nullopt;
  return index;
}

std::optional<Metadata> DecodeIndex(std::string_view index, const PaddedText& file,
                                    const FileStamp& stamp) {
  Reader r(index);
  Metadata metadata;
  size_t groups = 0;
  if (!readIndexStart(r, file, stamp, metadata, groups)) return std::nullopt;
  for (size_t i = 0; i < groups; ++i) {
    std::string name;
    std::string_view record;
    if (!r.text(name) || !r.view(record)) return std::nullopt;
    if (!readGroupRecord(record, file, metadata.Groups[std::move(name)])) return std::nullopt;
  }
  if (!r.literal(kFooter) || !r.atEnd()) return std::nullopt;
  return metadata;
}

std::optional<Metadata> DecodeIndexGroup(std::string_view index, const PaddedText& file,
                                         const FileStamp& stamp, std::string_view groupWord) {
  Reader r(index);
  Metadata metadata;
  size_t groups = 0;
  if (!readIndexStart(r, file, stamp, metadata, groups)) return std::nullopt;
  // The group of that name, else the first (the groups are in name order)
  // that has the word as an alias: the one Metadata::FindCommand takes.
  std::string_view named, byAlias, namedRecord, aliasRecord;
  bool foundName = false, foundAlias = false;
  for (size_t i = 0; i < groups; ++i) {
    std::string_view name, record;
    if (!r.view(name) || !r.view(record)) return std::nullopt;
    if (foundName) continue;
    if (name == groupWord) {
      named = name, namedRecord = record, foundName = true;
    } else if (!foundAlias && recordHasAlias(record, groupWord)) {
      byAlias = name, aliasRecord = record, foundAlias = true;
    }
  }
  if (!r.literal(kFooter) || !r.atEnd()) return std::nullopt;
  if (foundName || foundAlias) {
    const std::string_view name = foundName ? named : byAlias;
    if (!readGroupRecord(foundName ? namedRecord : aliasRecord, file,
                         metadata.Groups[std::string(name)])) {
      return std::nullopt;
    }
  }
  return metadata;
}

namespace {

// The cached catalogue through its index, decoded by `decode`; without a
// matching index the whole file, loaded, with the index written for the
// next run.
template <typename Decode>
usererr::Result<Metadata> loadIndexed(const IndexFiles& files, const Decode& decode) {
  PaddedText lazy;
  FileStamp stamp;
  if (const std::error_code ec = MapFile(files.cachePath, lazy, stamp, false)) {
    return file::newReadFileError(file::kDescriptionCommandsCache, files.cachePath, ec);
  }
  if (const std::optional<platform::FileContent> index = readIndexFile(files.indexPath)) {
    if (std::optional<Metadata> metadata =
            decode(std::string_view(index->data, index->size), lazy, stamp)) {
      return std::move(*metadata);
    }
  }
  // No index for this file: load all of it (read ahead in one go) and
  // write the index for the next run.
  PaddedText whole;
  if (const std::error_code ec = MapFile(files.cachePath, whole, stamp, true)) {
    return file::newReadFileError(file::kDescriptionCommandsCache, files.cachePath, ec);
  }
  usererr::Result<Metadata> loaded = LoadMetadata(whole);
  if (!loaded.ok()) return loaded;
  if (const std::optional<std::string> index = EncodeIndex(*loaded, whole, stamp)) {
    files.writeIndex(*index);
  }
  return loaded;
}

}  // namespace

usererr::Result<Metadata> LoadIndexedCatalogue(const IndexFiles& files) {
  return loadIndexed(files, [](std::string_view index, const PaddedText& file,
                               const FileStamp& stamp) { return DecodeIndex(index, file, stamp); });
}

void IndexWrittenCatalogue(const IndexFiles& files, const PaddedText& text,
                           const Metadata& loaded) {
  platform::FileInfo info;
  if (platform::GetFileInfo(files.cachePath, info) || info.kind != platform::FileKind::Regular ||
      info.size != text.Text().size()) {
    return;
  }
  const FileStamp stamp{info.size, info.modifiedNs, info.id};
  if (const std::optional<std::string> index = EncodeIndex(loaded, text, stamp)) {
    files.writeIndex(*index);
  }
}

void IndexStreamedCatalogue(const IndexFiles& files, const Metadata& written,
                            const std::vector<TextPlace>& places, size_t size) {
  platform::FileInfo info;
  if (platform::GetFileInfo(files.cachePath, info) || info.kind != platform::FileKind::Regular ||
      info.size != size) {
    return;
  }
  const FileStamp stamp{info.size, info.modifiedNs, info.id};
  if (const std::optional<std::string> index = EncodeIndexOfWritten(written, places, stamp)) {
    files.writeIndex(*index);
  }
}

usererr::Result<Metadata> LoadIndexedCatalogueGroup(const IndexFiles& files,
                                                    std::string_view groupWord) {
  return loadIndexed(
      files, [groupWord](std::string_view index, const PaddedText& file, const FileStamp& stamp) {
        return DecodeIndexGroup(index, file, stamp, groupWord);
      });
}

}  // namespace zorv::command::cache
