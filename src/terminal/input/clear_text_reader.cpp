#include <cerrno>
#include <cstring>
#include <variant>

#include "platform/streams.h"
#include "support/localize/localize.h"
#include "support/secrets/secrets.h"
#include "terminal/input/console.h"
#include "terminal/input/input.h"
#include "terminal/input/line_editor.h"

namespace zorv::input {

namespace {

// The one line editor of the process. Bytes that arrive after Enter in the
// same read (typed ahead or pasted) are kept for the next line.
class ClearTextInputTerminal {
 public:
  // What was read after the end of the last line, moved out; and bytes put
  // back in front of what is still there.
  std::string TakePending() { return std::move(pending_); }
  void GiveBack(std::string bytes) {
    secrets::AppendWiping(bytes, pending_);
    secrets::Wipe(pending_);
    pending_ = std::move(bytes);
  }

  std::variant<std::string, ReadFailure> ReadLine(int in, int out) {
    editor_.Reset();
    for (;;) {
      if (pending_.empty()) {
        if (std::optional<ReadFailure> failure = fill(in)) return *failure;
      }
      std::string echo;
      size_t used = 0;
      LineEditor::Outcome outcome = LineEditor::Outcome::Continue;
      while (used < pending_.size() && outcome == LineEditor::Outcome::Continue) {
        outcome = editor_.Feed(static_cast<unsigned char>(pending_[used]), echo);
        ++used;
      }
      pending_.erase(0, used);
      WriteAll(out, echo);
      if (outcome == LineEditor::Outcome::Done) return editor_.Line();
      if (outcome == LineEditor::Outcome::EndOfInput) {
        pending_.clear();
        return ReadFailure{true, std::string(kEndOfInputText)};
      }
    }
  }

 private:
  std::optional<ReadFailure> fill(int in) {
    char buffer[256];
    for (;;) {
      const std::ptrdiff_t n = platform::ReadSome(in, buffer, sizeof buffer);
      if (n > 0) {
        pending_.assign(buffer, static_cast<size_t>(n));
        return std::nullopt;
      }
      if (n == 0) return ReadFailure{true, std::string(kEndOfInputText)};
      if (errno != EINTR) return ReadFailure{false, std::strerror(errno)};
    }
  }

  LineEditor editor_;
  std::string pending_;
};

ClearTextInputTerminal& clearTextInputTerminal() {
  static ClearTextInputTerminal terminal;
  return terminal;
}

usererr::Result<std::string> readFromConsole(const ConsoleMode& console) {
  ConsoleModeGuard restore(console);
  if (std::optional<std::string> error = EnableRawMode(console)) {
    ReleaseInterrupts(false);
    return usererr::NewError(localize::InputErrorSetConsoleModeFailed, *error);
  }
  // Ctrl+C pressed while the prompt appeared cancels like Ctrl+C now.
  if (ReleaseInterrupts(true)) {
    WriteAll(StdErrFd(), "\r\n");
    return *convertInputError(ReadFailure{true, std::string(kEndOfInputText)});
  }
  std::variant<std::string, ReadFailure> line =
      clearTextInputTerminal().ReadLine(console.fd, PromptFd());
  if (auto* failure = std::get_if<ReadFailure>(&line)) {
    // The next output starts on a fresh line.
    WriteAll(StdErrFd(), "\r\n");
    return *convertInputError(*failure);
  }
  return std::get<std::string>(std::move(line));
}

}  // namespace

std::string TakeTypedAhead() { return clearTextInputTerminal().TakePending(); }

void GiveBackTypedAhead(std::string bytes) { clearTextInputTerminal().GiveBack(std::move(bytes)); }

usererr::Result<std::string> ClearTextInputReader(LineScanner& scanner) {
  if (std::optional<ConsoleMode> console = checkAndgetTerminalHandleForInput()) {
    return readFromConsole(*console);
  }
  if (scanner.Scan()) return scanner.Bytes();
  const std::optional<std::string> error = scanner.Err();
  return usererr::NewError(localize::InputErrorReadingFailed,
                           error ? *error : std::string(kEndOfInputText));
}

}  // namespace zorv::input
