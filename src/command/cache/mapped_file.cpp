#include "command/cache/mapped_file.h"

#include "platform/files.h"

namespace zorv::command::cache {

std::error_code MapFile(const std::string& path, PaddedText& out) {
  FileStamp stamp;
  return MapFile(path, out, stamp, true);
}

std::error_code MapFile(const std::string& path, PaddedText& out, FileStamp& stamp, bool preload) {
  platform::FileContent content;
  platform::FileInfo info;
  if (std::error_code ec = platform::MapFile(path, PaddedText::kPadding, preload, content, info)) {
    return ec;
  }
  out = PaddedText(std::string_view(content.data, content.size), content.readable,
                   std::move(content.owner));
  stamp.size = info.size;
  stamp.modifiedNs = info.modifiedNs;
  stamp.inode = info.id;
  return {};
}

}  // namespace zorv::command::cache
