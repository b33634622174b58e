#include "terminal/printer/stream.h"

#include <cerrno>
#include <cstring>
#include <optional>

#include "platform/streams.h"
#include "support/options/options.h"
#include "terminal/theme/style/terminal.h"
#include "terminal/theme/style/text.h"

namespace zorv::printer {
namespace {

class DescriptorStream : public Stream {
 public:
  explicit DescriptorStream(int fd) : fd_(fd) {}
  void Write(std::string_view text) override {
    while (!text.empty()) {
      const std::ptrdiff_t n = platform::WriteSome(fd_, text.data(), text.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        if (errno != EPIPE && !failure_) failure_ = std::strerror(errno);
        return;
      }
      if (n == 0) return;
      text.remove_prefix(static_cast<size_t>(n));
    }
  }
  std::optional<std::string> WriteError() const override { return failure_; }
  theme::style::ColorProfile Profile() const override {
    return theme::style::ProfileForDescriptor(fd_);
  }

 private:
  int fd_;
  std::optional<std::string> failure_;
};

class DiscardStream : public Stream {
 public:
  void Write(std::string_view) override {}
  theme::style::ColorProfile Profile() const override {
    return theme::style::ColorProfile::NoColor;
  }
  bool Discards() const override { return true; }
};

struct Streams {
  Stream* out = nullptr;
  Stream* err = nullptr;
  std::optional<theme::style::ColorProfile> startupProfile;
};

Streams& streams() {
  static Streams s;
  return s;
}

}  // namespace

Stream& Stdout() {
  static DescriptorStream out(platform::kStdout);
  return streams().out != nullptr ? *streams().out : out;
}

Stream& Stderr() {
  static DescriptorStream err(platform::kStderr);
  return streams().err != nullptr ? *streams().err : err;
}

Stream& Console() { return options::RunOptions.Format == "json" ? Stderr() : Stdout(); }

Stream& Discard() {
  static DiscardStream discard;
  return discard;
}

void Fprint(Stream& stream, std::string_view text) {
  if (stream.Discards()) return;
  stream.Write(theme::style::Adapt(text, stream.Profile()));
}

void Fprintln(Stream& stream, std::string_view text) {
  if (stream.Discards()) return;
  stream.Write(theme::style::Adapt(text, stream.Profile()) + "\n");
}

void SetStandardStreamsForTest(Stream* out, Stream* err) {
  streams() = Streams{out, err, std::nullopt};
}

theme::style::ColorProfile StartupStdoutProfile() {
  Streams& s = streams();
  if (!s.startupProfile) s.startupProfile = Stdout().Profile();
  return *s.startupProfile;
}

}  // namespace zorv::printer
