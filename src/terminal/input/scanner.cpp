#include "terminal/input/scanner.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/streams.h"
#include "support/secrets/secrets.h"
#include "terminal/console/console.h"

namespace zorv::input {

namespace {

class FdSource : public LineSource {
 public:
  explicit FdSource(int fd) : fd_(fd) {}

 protected:
  long ReadSome(char* buffer, size_t size, std::string& error) override {
    for (;;) {
      const std::ptrdiff_t n = platform::ReadSome(fd_, buffer, size);
      if (n >= 0) return static_cast<long>(n);
      if (errno == EINTR) continue;
      error = std::strerror(errno);
      return -1;
    }
  }

 private:
  int fd_;
};

class StringSource : public LineSource {
 public:
  explicit StringSource(std::string text) : text_(std::move(text)) {}

 protected:
  long ReadSome(char* buffer, size_t size, std::string&) override {
    const size_t n = std::min(size, text_.size() - offset_);
    std::memcpy(buffer, text_.data() + offset_, n);
    offset_ += n;
    return static_cast<long>(n);
  }

 private:
  std::string text_;
  size_t offset_ = 0;
};

std::string withoutCarriageReturn(std::string line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace

std::optional<std::string> LineSource::NextLine() {
  if (stopped_) return std::nullopt;
  for (;;) {
    // A line counts only if it fits the buffer together with its line feed.
    const size_t searched = std::min(pending_.size(), kMaxLineBytes);
    const size_t newline = std::string_view(pending_).substr(0, searched).find('\n');
    if (newline != std::string::npos) {
      std::string line = pending_.substr(0, newline);
      // The line may be a password: what the erase leaves behind the
      // remaining text is cleared.
      const size_t before = pending_.size();
      pending_.erase(0, newline + 1);
      const size_t after = pending_.size();
      pending_.resize(before, '\0');
      pending_.resize(after);
      return withoutCarriageReturn(std::move(line));
    }
    if (pending_.size() >= kMaxLineBytes) {
      stopped_ = true;
      stopReason_ = std::string(kLineTooLongText);
      return std::nullopt;
    }
    if (ended_) {
      stopped_ = true;
      if (pending_.empty()) return std::nullopt;
      std::string line = std::move(pending_);
      pending_.clear();
      return withoutCarriageReturn(std::move(line));
    }
    char buffer[4096];
    std::string error;
    const long n = ReadSome(buffer, sizeof buffer, error);
    if (n < 0) {
      stopped_ = true;
      stopReason_ = error;
      return std::nullopt;
    }
    if (n == 0) {
      ended_ = true;
    } else {
      secrets::AppendWiping(pending_, std::string_view(buffer, static_cast<size_t>(n)));
      secrets::WipeBytes(buffer, static_cast<size_t>(n));
    }
  }
}

bool LineScanner::Scan() {
  std::optional<std::string> line = source_->NextLine();
  if (!line) return false;
  secrets::Wipe(line_);  // the line before may have been a password
  line_ = std::move(*line);
  return true;
}

namespace {

// The source over standard input and the console it belongs to: a console
// bound later starts with nothing read ahead.
struct StdinSource {
  std::uint64_t console = 0;
  std::shared_ptr<LineSource> source;
};

StdinSource& stdinSource() {
  static StdinSource source;
  return source;
}

}  // namespace

LineScanner NewStdinScanner() {
  StdinSource& shared = stdinSource();
  const console::Console& console = console::Current();
  if (!shared.source || shared.console != console.Id()) {
    shared = {console.Id(), std::make_shared<FdSource>(console.In())};
  }
  return LineScanner(shared.source);
}

LineScanner NewStringScanner(std::string text) {
  return LineScanner(std::make_shared<StringSource>(std::move(text)));
}

std::shared_ptr<LineSource> NewFdSource(int fd) { return std::make_shared<FdSource>(fd); }

}  // namespace zorv::input
