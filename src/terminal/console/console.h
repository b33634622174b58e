#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/streams.h"
#include "terminal/theme/style/color.h"
#include "terminal/theme/style/terminal.h"

// The console of a run: the streams its output goes to, the descriptors its
// prompts read from and write to, and what the terminal can show (colours,
// width). app::Run hands the run's console down in the run context; the
// functions whose form takes no console (the printer's standard streams, the
// prompts' readers, the theme's width query) use the console that is bound
// now (Current), which is the process's own unless a run or a test bound
// another for its lifetime.
namespace zorv::console {

// A destination for console output.
class Stream {
 public:
  virtual ~Stream() = default;
  // Writes the bytes as they are. A failure does not stop the run; the
  // first one is kept for WriteError.
  virtual void Write(std::string_view text) = 0;
  // The system's text of the first write that failed, except for a reader
  // that went away (a closed pipe, which ends output quietly); nullopt when
  // every write succeeded.
  virtual std::optional<std::string> WriteError() const { return std::nullopt; }
  // What the destination can show, detected at the time of the call.
  virtual theme::style::ColorProfile Profile() const = 0;
  // True only for the sink that throws everything away.
  virtual bool Discards() const { return false; }
};

// A stream that collects what is written (tests, a console held in memory).
class BufferStream : public Stream {
 public:
  explicit BufferStream(theme::style::ColorProfile profile = theme::style::ColorProfile::NoColor)
      : profile_(profile) {}
  void Write(std::string_view text) override {
    if (!failure_) text_ += text;
  }
  theme::style::ColorProfile Profile() const override { return profile_; }
  std::optional<std::string> WriteError() const override { return failure_; }
  const std::string& str() const { return text_; }
  // From now on every write fails with the text.
  void FailWrites(std::string text) { failure_ = std::move(text); }

 private:
  theme::style::ColorProfile profile_;
  std::string text_;
  std::optional<std::string> failure_;
};

// A stream writing to a descriptor; its colour capability is the console's
// for that descriptor.
class DescriptorStream : public Stream {
 public:
  DescriptorStream(int fd, const theme::style::Platform& capabilities)
      : fd_(fd), capabilities_(capabilities) {}
  void Write(std::string_view text) override;
  std::optional<std::string> WriteError() const override { return failure_; }
  theme::style::ColorProfile Profile() const override;

 private:
  int fd_;
  const theme::style::Platform& capabilities_;
  std::optional<std::string> failure_;
};

class Console {
 public:
  // The descriptors that stand for standard input, output and error.
  struct Descriptors {
    int in = platform::kStdin;
    int out = platform::kStdout;
    int err = platform::kStderr;
  };
  // The answer to the next hidden question (a password), when answers are
  // given ahead; nullopt lets the console's keyboard answer.
  using HiddenAnswers = std::function<std::optional<std::string>()>;

  // The process's own console: the standard descriptors, streams writing to
  // them, the system's terminal facts.
  Console() : Console(Descriptors{}, theme::style::SystemPlatform()) {}
  Console(Descriptors descriptors, theme::style::Platform capabilities);
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // Standard output and error: the streams given by UseStreams, else those
  // writing to the descriptors.
  Stream& Stdout() { return out_ != nullptr ? *out_ : ownOut_; }
  Stream& Stderr() { return err_ != nullptr ? *err_ : ownErr_; }
  // Output goes to these streams from now on (nullptr: the descriptor's
  // own), and the colour capability of standard output is detected anew.
  void UseStreams(Stream* out, Stream* err);

  int In() const { return descriptors_.in; }
  int Out() const { return descriptors_.out; }
  int Err() const { return descriptors_.err; }

  // The environment, terminal check and width the styling asks.
  const theme::style::Platform& Capabilities() const { return capabilities_; }
  void UseCapabilities(theme::style::Platform capabilities);
  // What a descriptor of this console can show (DetectProfile).
  theme::style::ColorProfile ProfileOf(int fd) const;
  // The colour capability of standard output, detected once when first asked.
  theme::style::ColorProfile StartupStdoutProfile();

  void UseHiddenAnswers(HiddenAnswers answers) { hiddenAnswers_ = std::move(answers); }
  std::optional<std::string> NextHiddenAnswer() const;

  // Distinct for every console made in this process: what reads ahead from
  // standard input is kept per console.
  std::uint64_t Id() const { return id_; }

 private:
  Descriptors descriptors_;
  theme::style::Platform capabilities_;
  DescriptorStream ownOut_;
  DescriptorStream ownErr_;
  Stream* out_ = nullptr;
  Stream* err_ = nullptr;
  std::optional<theme::style::ColorProfile> startupProfile_;
  HiddenAnswers hiddenAnswers_;
  std::uint64_t id_;
};

// The console bound now: the one of the run (or test) in progress, else the
// process's own (made on first use and kept to the end of the process, so
// that the result printed after the run still has it).
Console& Current();

// Binds a console as the current one for the binding's lifetime; the one
// bound before comes back when it ends. Bindings nest.
class Binding {
 public:
  explicit Binding(Console& console);
  ~Binding();
  Binding(const Binding&) = delete;
  Binding& operator=(const Binding&) = delete;

 private:
  Console* previous_;
};

}  // namespace zorv::console
