#include "autocomplete/enablement/rc_file.h"

#include <system_error>

#include "platform/files.h"
#include "storage/file/file_error.h"
#include "storage/file/io.h"
#include "storage/file/path.h"

namespace zorv::enablement {
namespace {

// One line: where it starts, where its text ends (before "\r\n" or "\n") and
// where the next line starts.
struct LineSpan {
  size_t begin;
  size_t textEnd;
  size_t end;
};

template <typename F>
void forEachLine(std::string_view content, F&& visit) {
  size_t begin = 0;
  int index = 0;
  while (begin < content.size()) {
    size_t feed = content.find('\n', begin);
    const size_t end = feed == std::string_view::npos ? content.size() : feed + 1;
    size_t textEnd = feed == std::string_view::npos ? content.size() : feed;
    if (textEnd > begin && content[textEnd - 1] == '\r' && feed != std::string_view::npos) {
      --textEnd;
    }
    if (!visit(index, LineSpan{begin, textEnd, end})) return;
    begin = end;
    ++index;
  }
}

std::string realPathOf(const std::string& path) {
  std::string real = platform::RealPath(path);
  return real.empty() ? path : real;
}

}  // namespace

namespace rctext {

int FindLine(std::string_view content, int start, std::string_view text) {
  int found = -1;
  forEachLine(content, [&](int index, const LineSpan& line) {
    if (index < start) return true;
    if (content.substr(line.begin, line.textEnd - line.begin).find(text) !=
        std::string_view::npos) {
      found = index;
      return false;
    }
    return true;
  });
  return found;
}

std::vector<std::string_view> Lines(std::string_view content) {
  std::vector<std::string_view> lines;
  forEachLine(content, [&](int, const LineSpan& line) {
    lines.push_back(content.substr(line.begin, line.textEnd - line.begin));
    return true;
  });
  return lines;
}

std::string AppendLines(std::string_view content, std::string_view block) {
  std::string out(content);
  // A last line without a line feed ends where the block begins.
  if (!content.empty() && content.back() != '\n') out.push_back('\n');
  out.append(block);
  out.push_back('\n');
  return out;
}

std::string RemoveLines(std::string_view content,
                        const std::function<bool(int, std::string_view)>& remove) {
  std::string out;
  out.reserve(content.size());
  forEachLine(content, [&](int index, const LineSpan& line) {
    if (!remove(index, content.substr(line.begin, line.textEnd - line.begin))) {
      out.append(content.substr(line.begin, line.end - line.begin));
    }
    return true;
  });
  // A removed last line that had no line feed leaves the line before it
  // last: it loses its line end, as the file had none at its end.
  const bool endedWithFeed = content.empty() || content.back() == '\n';
  if (!endedWithFeed && !out.empty() && out.back() == '\n') {
    out.pop_back();
    if (!out.empty() && out.back() == '\r') out.pop_back();
  }
  return out;
}

}  // namespace rctext

bool IsRegularFile(const std::string& path) {
  platform::FileInfo info;
  return !platform::GetFileInfo(path, info) && info.kind == platform::FileKind::Regular;
}

usererr::Result<std::string> ReadRcFile(const std::string& path) {
  // Not blocking: a named pipe in place of the file must not stall the run.
  std::string content;
  bool tooLong = false;
  std::error_code ec = platform::ReadBounded(path, kMaxRcFileBytes, true, content, tooLong);
  if (!ec && tooLong) ec = std::make_error_code(std::errc::file_too_large);
  if (ec) return file::newReadFileError(kDescriptionRcFile, path, ec);
  return content;
}

usererr::MaybeError WriteRcFile(const std::string& path, std::string_view content) {
  const std::string real = realPathOf(path);
  platform::FileInfo info;
  if (const std::error_code ec = platform::GetFileInfo(real, info)) {
    return file::newWriteFileError(kDescriptionRcFile, path, ec);
  }
  const std::error_code denied = std::make_error_code(std::errc::permission_denied);
  // A file without any write bit was made read-only on purpose; that holds
  // also for a process that could write it anyway.
  if (!platform::MayWrite(real)) {
    return file::newWriteFileError(kDescriptionRcFile, path, denied);
  }
  // The new content goes to a temporary file beside the real one; where none
  // can be made, the file is left as it is rather than rewritten in place.
  if (!platform::MayWrite(file::Dir(real))) {
    return file::newWriteFileError(kDescriptionRcFile, path, denied);
  }
  // Temporary files that killed saves left beside the file go first; one that
  // a running save still writes is locked and stays.
  file::RemoveStaleTemporaryFiles(file::Dir(real), file::Base(real));
  if (const std::error_code ec = file::ReplaceFileKeepingMode(real, content)) {
    return file::newWriteFileError(kDescriptionRcFile, path, ec);
  }
  return std::nullopt;
}

}  // namespace zorv::enablement
