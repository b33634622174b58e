#include "terminal/console/console.h"

#include <atomic>
#include <cerrno>
#include <cstring>

namespace zorv::console {
namespace {

std::uint64_t nextId() {
  static std::atomic<std::uint64_t> next{1};
  return next++;
}

Console*& bound() {
  static Console* console = nullptr;
  return console;
}

}  // namespace

void DescriptorStream::Write(std::string_view text) {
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

theme::style::ColorProfile DescriptorStream::Profile() const {
  return theme::style::DetectProfile(capabilities_.isTerminal(fd_), capabilities_.getenv);
}

Console::Console(Descriptors descriptors, theme::style::Platform capabilities)
    : descriptors_(descriptors),
      capabilities_(std::move(capabilities)),
      ownOut_(descriptors.out, capabilities_),
      ownErr_(descriptors.err, capabilities_),
      id_(nextId()) {}

void Console::UseStreams(Stream* out, Stream* err) {
  out_ = out;
  err_ = err;
  startupProfile_.reset();
}

void Console::UseCapabilities(theme::style::Platform capabilities) {
  capabilities_ = std::move(capabilities);
}

theme::style::ColorProfile Console::ProfileOf(int fd) const {
  return theme::style::DetectProfile(capabilities_.isTerminal(fd), capabilities_.getenv);
}

theme::style::ColorProfile Console::StartupStdoutProfile() {
  if (!startupProfile_) startupProfile_ = Stdout().Profile();
  return *startupProfile_;
}

std::optional<std::string> Console::NextHiddenAnswer() const {
  if (!hiddenAnswers_) return std::nullopt;
  return hiddenAnswers_();
}

Console& Current() {
  if (bound() != nullptr) return *bound();
  // Never destroyed: the entry point prints the result after the run.
  static Console* const process = new Console();
  return *process;
}

Binding::Binding(Console& console) : previous_(bound()) { bound() = &console; }

Binding::~Binding() { bound() = previous_; }

}  // namespace zorv::console
