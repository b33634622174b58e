#include "interactive/multi_select.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "interactive/letter_case.h"
#include "platform/console.h"
#include "platform/signals.h"
#include "platform/streams.h"
#include "support/text/utf8.h"
#include "terminal/input/console.h"
#include "terminal/input/keys.h"
#include "terminal/input/line_editor.h"

namespace zorv::interactive {
namespace {

using input::keys::kCtrlC;
using input::keys::kDelete;
using input::keys::kEscape;
constexpr unsigned char kBackspace = input::keys::kCtrlH;

bool containsIgnoringCase(std::string_view filter, std::string_view label, size_t /*index*/) {
  return LowerCase(label).find(LowerCase(filter)) != std::string::npos;
}

std::vector<std::string> plainTemplate(const MultiSelectView& view) {
  std::vector<std::string> lines{view.message + " " + view.filter};
  for (const MultiSelectView::Line& line : view.page) {
    lines.push_back((line.focused ? view.focusIcon : std::string(view.focusIcon.size(), ' ')) +
                    " " + (line.marked ? view.markedIcon : view.unmarkedIcon) + " " + line.label);
  }
  return lines;
}

// Removes the last UTF-8 character of the text.
void popCharacter(std::string& text) {
  text.resize(text::PreviousCharacterStart(text, text.size()));
}

// The longest start of the text that fits into `columns` console columns.
std::string fitToWidth(const std::string& text, size_t columns) {
  return std::string(text::LongestFittingStart(
      text, columns, [](std::string_view part) { return input::DisplayWidth(std::string(part)); }));
}

// The alternate screen with a hidden cursor while the question is open.
class Screen {
 public:
  explicit Screen(int fd) : fd_(fd) { input::WriteAll(fd_, "\x1b[?1049h\x1b[?25l"); }
  ~Screen() { input::WriteAll(fd_, "\x1b[?25h\x1b[?1049l"); }
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  void Draw(const std::vector<std::string>& lines, size_t columns) {
    std::string frame = "\x1b[H\x1b[J";
    for (size_t i = 0; i < lines.size(); ++i) {
      if (i > 0) frame += "\r\n";
      frame += fitToWidth(lines[i], columns);
    }
    input::WriteAll(fd_, frame);
  }

 private:
  int fd_;
};

struct ConsoleSize {
  size_t columns = 80;
  size_t rows = 24;
};

ConsoleSize sizeOf(int fd) {
  ConsoleSize result;
  std::size_t columns = 0;
  std::size_t rows = 0;
  if (platform::TerminalSize(fd, columns, rows)) {
    if (columns > 0) result.columns = columns;
    if (rows > 0) result.rows = rows;
  }
  return result;
}

}  // namespace

MultiSelectState::MultiSelectState(const MultiSelect& question)
    : question_(question), marked_(question.Options.size(), false) {
  for (const std::string& label : question.Default) {
    const auto at = std::ranges::find(question.Options, label);
    if (at != question.Options.end()) {
      marked_[static_cast<size_t>(at - question.Options.begin())] = true;
    }
  }
  lastPageSize_ = std::max<size_t>(question.PageSize, 1);
  refilter();
}

void MultiSelectState::refilter() {
  visible_.clear();
  for (size_t i = 0; i < question_.Options.size(); ++i) {
    const bool keep = question_.Filter ? question_.Filter(filter_, question_.Options[i], i)
                                       : containsIgnoringCase(filter_, question_.Options[i], i);
    if (filter_.empty() || keep) visible_.push_back(i);
  }
  cursor_ = 0;
  top_ = 0;
}

void MultiSelectState::move(long delta) {
  if (visible_.empty()) return;
  const long count = static_cast<long>(visible_.size());
  long next = static_cast<long>(cursor_) + delta;
  if (delta == 1 || delta == -1) {
    next = (next % count + count) % count;  // single steps wrap around
  } else {
    next = std::clamp(next, 0L, count - 1);
  }
  cursor_ = static_cast<size_t>(next);
}

void MultiSelectState::onSequence(const std::string& sequence) {
  const long page = static_cast<long>(lastPageSize_);
  if (sequence == "[A" || sequence == "OA") {
    move(-1);
  } else if (sequence == "[B" || sequence == "OB") {
    move(1);
  } else if (sequence == "[C" || sequence == "OC") {
    for (size_t index : visible_) marked_[index] = true;
  } else if (sequence == "[D" || sequence == "OD") {
    for (size_t index : visible_) marked_[index] = false;
  } else if (sequence == "[5~") {
    move(-page);
  } else if (sequence == "[6~") {
    move(page);
  } else if (sequence == "[H" || sequence == "OH" || sequence == "[1~") {
    move(-static_cast<long>(visible_.size()));
  } else if (sequence == "[F" || sequence == "OF" || sequence == "[4~") {
    move(static_cast<long>(visible_.size()));
  }
}

MultiSelectState::Outcome MultiSelectState::Feed(unsigned char byte) {
  if (escape_ == Escape::Start) {
    if (byte == '[' || byte == 'O') {
      escape_ = Escape::Sequence;
      sequence_.assign(1, static_cast<char>(byte));
      return Outcome::Continue;
    }
    escape_ = Escape::None;  // a lone escape is ignored
  } else if (escape_ == Escape::Sequence) {
    sequence_.push_back(static_cast<char>(byte));
    const bool final = byte >= 0x40 && byte <= 0x7e && sequence_.size() > 1;
    if (final || sequence_.size() > 16) {
      escape_ = Escape::None;
      if (final) onSequence(sequence_);
    }
    return Outcome::Continue;
  }
  if (byte == kCtrlC) return Outcome::Interrupt;
  if (byte == '\r' || byte == '\n') return Outcome::Done;
  if (byte == kEscape) {
    escape_ = Escape::Start;
    return Outcome::Continue;
  }
  if (byte == ' ') {
    if (!visible_.empty()) {
      const size_t index = visible_[cursor_];
      marked_[index] = !marked_[index];
      if (!question_.KeepFilter && !filter_.empty()) {
        filter_.clear();
        refilter();
      }
    }
    return Outcome::Continue;
  }
  if (byte == kDelete || byte == kBackspace) {
    if (!filter_.empty()) {
      popCharacter(filter_);
      refilter();
    }
    return Outcome::Continue;
  }
  if (byte < 0x20) return Outcome::Continue;  // other control keys do nothing
  filter_.push_back(static_cast<char>(byte));
  // The list is narrowed once a character is complete.
  if (byte < 0x80 || text::IsUtf8Continuation(byte)) refilter();
  return Outcome::Continue;
}

MultiSelectView MultiSelectState::View(size_t pageSize) {
  pageSize = std::max<size_t>(pageSize, 1);
  lastPageSize_ = pageSize;
  if (cursor_ < top_) top_ = cursor_;
  if (cursor_ >= top_ + pageSize) top_ = cursor_ + 1 - pageSize;
  if (top_ + pageSize > visible_.size()) {
    top_ = visible_.size() > pageSize ? visible_.size() - pageSize : 0;
  }
  MultiSelectView view;
  view.message = question_.Message;
  view.filter = filter_;
  for (size_t i = top_; i < visible_.size() && i < top_ + pageSize; ++i) {
    const size_t index = visible_[i];
    view.page.push_back({question_.Options[index], "", i == cursor_, marked_[index]});
  }
  return view;
}

std::vector<std::string> MultiSelectState::Marked() const {
  std::vector<std::string> labels;
  for (size_t i = 0; i < marked_.size(); ++i) {
    if (marked_[i]) labels.push_back(question_.Options[i]);
  }
  return labels;
}

MultiSelectAnswer AskMultiSelect(const MultiSelect& question) {
  const std::optional<input::ConsoleMode> console = input::checkAndgetTerminalHandleForInput();
  if (!console) return {{}, std::string(std::strerror(ENOTTY))};
  // Drawn where prompts go: the error stream under the JSON format.
  const int out = input::PromptFd();
  input::ConsoleModeGuard restore(*console);
  if (std::optional<std::string> error = input::EnableRawMode(*console)) return {{}, *error};
  // Caught after raw mode is on, so that this question, not the general
  // restore-and-end handler that raw mode installs, answers the signals
  // while it is open.
  // While the question is open, the terminating signals wake the read
  // loop, so that the console is restored on the normal way out before the
  // signal takes effect.
  platform::SignalCatcher signals;
  MultiSelectAnswer answer;
  {
    Screen screen(out);
    MultiSelectState state(question);
    const MultiSelectTemplate& render = question.Template ? question.Template : plainTemplate;
    // The page shrinks to what the console can show below the header.
    auto draw = [&] {
      const ConsoleSize size = sizeOf(out);
      const MultiSelectView probe = state.View(question.PageSize);
      const std::vector<std::string> lines = render(probe);
      const size_t headerLines = lines.size() - std::min(lines.size(), probe.page.size());
      // Every line is cut to the width, so each takes one row.
      const size_t room = size.rows > headerLines ? size.rows - headerLines : 1;
      screen.Draw(render(state.View(std::min(question.PageSize, room))), size.columns);
    };
    draw();
    for (;;) {
      const platform::SignalCatcher::Wait ready = signals.WaitForInput(console->fd);
      if (ready == platform::SignalCatcher::Wait::Failed) {
        answer.error = std::strerror(errno);
        break;
      }
      if (ready == platform::SignalCatcher::Wait::Signal) {
        answer.error = std::string(kInterrupt);
        break;
      }
      std::array<unsigned char, 256> buffer{};
      const std::ptrdiff_t n = platform::ReadSome(console->fd, buffer.data(), buffer.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        answer.error = "EOF";
        break;
      }
      MultiSelectState::Outcome outcome = MultiSelectState::Outcome::Continue;
      for (std::ptrdiff_t i = 0; i < n && outcome == MultiSelectState::Outcome::Continue; ++i) {
        outcome = state.Feed(buffer[static_cast<size_t>(i)]);
      }
      if (outcome == MultiSelectState::Outcome::Interrupt) {
        answer.error = std::string(kInterrupt);
        break;
      }
      if (outcome == MultiSelectState::Outcome::Done) {
        answer.marked = state.Marked();
        break;
      }
      draw();
    }
  }
  // A terminating signal other than the interrupt takes its usual effect
  // once the console is back in its mode.
  const int signal = signals.Caught();
  if (signal != 0 && signal != platform::kSignalInterrupt) {
    input::restoreConsoleMode(*console);
    platform::DeliverCaught(signal);
  }
  return answer;
}

}  // namespace zorv::interactive
