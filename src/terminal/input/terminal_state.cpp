#include "terminal/input/terminal_state.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/console.h"
#include "platform/signals.h"
#include "platform/streams.h"
#include "terminal/input/console.h"

namespace zorv::input {
namespace {

constexpr int kSlots = 8;
constexpr size_t kTextBytes = 1024;

// One registered change. `order` tells the newest apart; 0 is a free slot.
// The fields are written before `order` is published and are read by the
// handler only after it has read a non-zero `order`.
struct Slot {
  std::atomic<unsigned> order{0};
  int consoleFd = -1;
  platform::ConsoleMode mode{};
  int outputFd = -1;
  char onSignal[kTextBytes] = {};
  size_t onSignalLength = 0;
  char onInterrupt[kTextBytes] = {};
  size_t onInterruptLength = 0;
};

Slot slots[kSlots];
std::atomic<unsigned> lastOrder{0};

void writeAll(int fd, const char* bytes, size_t length) {
  while (length > 0) {
    const std::ptrdiff_t n = platform::WriteSome(fd, bytes, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes += n;
    length -= static_cast<size_t>(n);
  }
}

// Undoes the registered changes, newest first. Async-signal-safe.
void undoAll(int signal) {
  unsigned done = ~0U;  // the order of the slot undone last
  for (;;) {
    int newest = -1;
    unsigned newestOrder = 0;
    for (int i = 0; i < kSlots; ++i) {
      const unsigned order = slots[i].order.load(std::memory_order_acquire);
      if (order != 0 && order < done && order > newestOrder) {
        newest = i;
        newestOrder = order;
      }
    }
    if (newest < 0) return;
    done = newestOrder;
    const Slot& s = slots[newest];
    if (s.consoleFd >= 0) platform::ApplyConsoleMode(s.mode);
    if (s.outputFd >= 0) {
      writeAll(s.outputFd, s.onSignal, s.onSignalLength);
      if (signal == platform::kSignalInterrupt)
        writeAll(s.outputFd, s.onInterrupt, s.onInterruptLength);
    }
  }
}

void onTerminatingSignal(int signal) {
  const int savedErrno = errno;
  if (platform::IsHandlerProcess()) undoAll(signal);
  platform::EndAfterHandler(signal);
  errno = savedErrno;
}

void installHandlers() { platform::InstallTerminationHandler(onTerminatingSignal); }

size_t copyText(char* to, std::string_view text) {
  const size_t n = std::min(text.size(), kTextBytes);
  std::memcpy(to, text.data(), n);
  return n;
}

TerminalChange lineEnd() {
  TerminalChange change;
  change.outputFd = PromptTerminalFd();
  change.onSignal = "\r\n";
  return change;
}

}  // namespace

int RegisterTerminalChange(const TerminalChange& change) {
  installHandlers();
  for (int i = 0; i < kSlots; ++i) {
    Slot& s = slots[i];
    if (s.order.load(std::memory_order_relaxed) != 0) continue;
    s.consoleFd = change.consoleFd;
    s.mode = change.mode;
    s.outputFd = change.outputFd;
    s.onSignalLength = copyText(s.onSignal, change.onSignal);
    s.onInterruptLength = copyText(s.onInterrupt, change.onInterrupt);
    s.order.store(lastOrder.fetch_add(1) + 1, std::memory_order_release);
    return i;
  }
  return -1;
}

void UnregisterTerminalChange(int slot) {
  if (slot < 0 || slot >= kSlots) return;
  slots[slot].order.store(0, std::memory_order_release);
}

void UnregisterConsoleModeChange(int consoleFd) {
  int newest = -1;
  unsigned newestOrder = 0;
  for (int i = 0; i < kSlots; ++i) {
    const unsigned order = slots[i].order.load(std::memory_order_relaxed);
    if (order > newestOrder && slots[i].consoleFd == consoleFd) {
      newest = i;
      newestOrder = order;
    }
  }
  UnregisterTerminalChange(newest);
}

TerminalChangeScope::TerminalChangeScope(const TerminalChange& change)
    : slot_(RegisterTerminalChange(change)) {}

TerminalChangeScope::~TerminalChangeScope() { UnregisterTerminalChange(slot_); }

void EndBySignal(int signal) { platform::EndProcessBySignal(signal, undoAll); }

int PromptTerminalFd() {
  const int fd = PromptFd();
  return platform::IsTerminal(fd) ? fd : -1;
}

LineEndOnSignal::LineEndOnSignal() : scope_(lineEnd()) {}

}  // namespace zorv::input
