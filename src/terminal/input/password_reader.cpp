#include <cerrno>
#include <cstring>

#include "platform/console.h"
#include "platform/streams.h"
#include "support/localize/localize.h"
#include "support/secrets/secrets.h"
#include "terminal/console/console.h"
#include "terminal/input/console.h"
#include "terminal/input/input.h"
#include "terminal/input/terminal_state.h"

namespace zorv::input {

namespace {

constexpr unsigned char kCtrlD = 0x04;
constexpr unsigned char kBackspace = 0x08;
constexpr unsigned char kDelete = 0x7f;

// Room for a password as typed, so that the line rarely has to grow (and
// when it does, the old buffer is wiped).
constexpr size_t kHiddenLineBytes = 256;

// Drops the last character typed (all bytes of a UTF-8 sequence); the
// dropped bytes are wiped with the line's buffer when it is done with.
void dropLastCharacter(std::string& line) {
  while (!line.empty()) {
    const auto last = static_cast<unsigned char>(line.back());
    line.pop_back();
    if ((last & 0xc0) != 0x80) return;
  }
}

// The signal that a key stands for on this console (when its signal keys
// are on): interrupt, quit or suspend.
std::optional<int> signalOfKey(const ConsoleMode& console, unsigned char byte) {
  return platform::SignalOfKey(console, byte);
}

// Reads bytes up to the end of the line without echo: first those the line
// editor read ahead (typed or pasted together with the answer before), then
// from the console. What
// follows the line in the bytes read ahead is given back for the next
// question. nullopt with `failure` set when the input ended before anything
// was typed or reading failed.
std::optional<std::string> readHiddenBytes(const ConsoleMode& console, ReadFailure& failure) {
  std::string line;
  line.reserve(kHiddenLineBytes);
  std::string ahead = TakeTypedAhead();
  size_t next = 0;
  // Wipes what is left of the bytes read ahead, giving the rest back when
  // the line ended normally.
  const auto finish = [&](bool giveBack) {
    if (giveBack && next < ahead.size()) {
      GiveBackTypedAhead(ahead.substr(next));
    }
    secrets::Wipe(ahead);
  };
  for (;;) {
    unsigned char byte = 0;
    if (next < ahead.size()) {
      byte = static_cast<unsigned char>(ahead[next++]);
    } else {
      const std::ptrdiff_t n = platform::ReadSome(console.fd, &byte, 1);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        finish(false);
        secrets::Wipe(line);
        failure = ReadFailure{false, std::strerror(errno)};
        return std::nullopt;
      }
      if (n == 0) byte = kCtrlD;
    }
    if (byte == kCtrlD) {
      finish(!line.empty());
      if (!line.empty()) return line;
      secrets::Wipe(line);
      failure = ReadFailure{true, std::string(kEndOfInputText)};
      return std::nullopt;
    }
    if (const std::optional<int> signal = signalOfKey(console, byte)) {
      // An interrupt key ends the process as the signal would have, after
      // the console's echo is back and the line behind the prompt ended.
      if (*signal != platform::SuspendSignal()) {
        finish(false);
        secrets::Wipe(line);
        EndBySignal(*signal);
      }
      continue;  // no suspending while the echo is off
    }
    // Enter is a line feed, or a carriage return where the console did not
    // turn it into one (bytes that arrived while the line editor had the
    // console in raw mode, or a console set so). A carriage return and a line
    // feed read ahead together are one line end.
    if (byte == '\n' || byte == '\r') {
      if (byte == '\r' && next < ahead.size() && ahead[next] == '\n') ++next;
      finish(true);
      return line;
    }
    if (byte == kBackspace || byte == kDelete) {
      dropLastCharacter(line);
    } else {
      secrets::AppendWiping(line, static_cast<char>(byte));
    }
  }
}

}  // namespace

usererr::Result<std::string> ReadHiddenLine(LineScanner&) {
  if (std::optional<std::string> answer = console::Current().NextHiddenAnswer()) {
    WriteStyledOutput("\n");
    return std::move(*answer);
  }
  std::optional<ConsoleMode> console = checkAndgetTerminalHandleForInput();
  if (!console) {
    WriteStyledOutput("\n");
    return usererr::NewError(localize::InputNoPasswordSupport);
  }
  std::optional<std::string> line;
  ReadFailure failure;
  {
    ConsoleModeGuard restore(*console);
    if (std::optional<std::string> error = EnableHiddenInputMode(*console)) {
      ReleaseInterrupts(false);
      return usererr::NewError(localize::InputErrorSetConsoleModeFailed, *error);
    }
    // An interrupt that came while the prompt appeared ends the process now,
    // with the console registered for restoring.
    ReleaseInterrupts(false);
    line = readHiddenBytes(*console, failure);
  }
  if (!line) return *convertInputError(failure);
  WriteStyledOutput("\n");
  // Moved, not copied: the one buffer goes on to the caller.
  return std::move(*line);
}

Reader PasswordReader = ReadHiddenLine;

}  // namespace zorv::input
