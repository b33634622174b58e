#include "command/cache/index.h"

#include <charconv>
#include <cstdint>

#include "command/load.h"
#include "platform/files.h"
#include "storage/file/file_error.h"
#include "support/json/json.h"

namespace zorv::command::cache {
namespace {

constexpr std::string_view kHeader = "zorv commands index 2\n";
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
    size_t size = 0;
    if (!count(size)) return false;
    s.assign(in_.substr(0, size));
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

bool readGroup(Reader& r, const PaddedText& file, std::map<std::string, Group>& groups) {
  std::string name;
  Group group;
  size_t types = 0;
  if (!r.text(name) || !r.text(group.Summary) || !r.texts(group.Aliases) || !r.count(types)) {
    return false;
  }
  for (size_t i = 0; i < types; ++i) {
    if (!readObjectType(r, file, group.ObjectTypes)) return false;
  }
  groups[std::move(name)] = std::move(group);
  return true;
}

// The index file's content; nothing when it is missing, no regular file or
// too large to be an index.
std::optional<std::string> readIndexFile(const std::string& path) {
  std::string text;
  if (!platform::ReadSmallRegularFile(path, kMaxIndexSize, text)) return std::nullopt;
  return text;
}

}  // namespace

std::optional<std::string> EncodeIndex(const Metadata& metadata, const PaddedText& file,
                                       const FileStamp& stamp) {
  const std::string_view text = file.Text();
  if (!text.starts_with(writtenFormStart(metadata.ETag, metadata.ServerVersion))) {
    return std::nullopt;
  }
  std::string out(kHeader);
  Writer w(out);
  writeStamp(w, stamp);
  w.text(metadata.ETag);
  w.text(metadata.ServerVersion);
  w.number(static_cast<std::int64_t>(metadata.Groups.size()));
  for (const auto& [groupName, group] : metadata.Groups) {
    w.text(groupName);
    w.text(group.Summary);
    w.texts(group.Aliases);
    w.number(static_cast<std::int64_t>(group.ObjectTypes.size()));
    for (const auto& [typeName, type] : group.ObjectTypes) {
      w.text(typeName);
      w.texts(type.Aliases);
      w.number(static_cast<std::int64_t>(type.Commands.size()));
      for (const auto& [action, command] : type.Commands) {
        std::int64_t offset = 0, length = 0;
        if (const auto definition = command.DocumentText()) {
          if (definition->data() < text.data() ||
              definition->data() + definition->size() > text.data() + text.size()) {
            return std::nullopt;
          }
          offset = definition->data() - text.data();
          length = static_cast<std::int64_t>(definition->size());
        }
        w.text(action);
        w.number(offset);
        w.number(length);
        w.number(command.Index());
        w.number(static_cast<std::int64_t>((command.Hidden() ? kHidden : 0) |
                                           (command.Experimental() ? kExperimental : 0)));
        w.text(command.Summary());
        w.text(command.CompatibilityMode());
      }
    }
  }
  out.append(kFooter);
  return out;
}

std::optional<Metadata> DecodeIndex(std::string_view index, const PaddedText& file,
                                    const FileStamp& stamp) {
  Reader r(index);
  std::int64_t size = 0, modified = 0, inode = 0;
  if (!r.literal(kHeader) || !r.number(size) || !r.number(modified) || !r.number(inode)) {
    return std::nullopt;
  }
  const FileStamp found{static_cast<std::uint64_t>(size), modified,
                        static_cast<std::uint64_t>(inode)};
  if (!(found == stamp)) return std::nullopt;
  Metadata metadata;
  size_t groups = 0;
  if (!r.text(metadata.ETag) || !r.text(metadata.ServerVersion) || !r.count(groups)) {
    return std::nullopt;
  }
  if (!file.Text().starts_with(writtenFormStart(metadata.ETag, metadata.ServerVersion))) {
    return std::nullopt;
  }
  for (size_t i = 0; i < groups; ++i) {
    if (!readGroup(r, file, metadata.Groups)) return std::nullopt;
  }
  if (!r.literal(kFooter) || !r.atEnd()) return std::nullopt;
  return metadata;
}

usererr::Result<Metadata> LoadIndexedCatalogue(const IndexFiles& files) {
  PaddedText lazy;
  FileStamp stamp;
  if (const std::error_code ec = MapFile(files.cachePath, lazy, stamp, false)) {
    return file::newReadFileError(file::kDescriptionCommandsCache, files.cachePath, ec);
  }
  if (const std::optional<std::string> index = readIndexFile(files.indexPath)) {
    if (std::optional<Metadata> metadata = DecodeIndex(*index, lazy, stamp)) {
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

}  // namespace zorv::command::cache
