#include "interactive/numbered_selection.h"

#include <charconv>

#include "support/localize/localize.h"
#include "support/terminal/sanitize.h"
#include "terminal/printer/printer.h"
#include "terminal/printer/stream.h"

namespace zorv::interactive {

std::string makeSelectionEntry(int index) {
  std::string marker;
  if (index == -1) {
    marker = "[..]";
  } else if (index == 0) {
    marker = "[.]";
  } else {
    marker = "[" + std::to_string(index) + "]";
  }
  return printer::Simple(std::move(marker)).LineNumber().String();
}

SelectionEntries::SelectionEntries(int highest) {
  const std::string first = makeSelectionEntry(1);
  const size_t at = first.find("[1]");
  if (at == std::string::npos) return;
  before_ = first.substr(0, at);
  after_ = first.substr(at + 3);
  wraps_ = highest <= 1 || makeSelectionEntry(highest) == wrapped(highest);
}

std::string SelectionEntries::wrapped(int index) const {
  std::string marker = before_;
  marker += '[';
  marker += std::to_string(index);
  marker += ']';
  marker += after_;
  return marker;
}

std::string SelectionEntries::operator()(int index) const {
  return wraps_ ? wrapped(index) : makeSelectionEntry(index);
}

std::string AlignMarker(const std::string& marker, size_t width) {
  if (marker.size() >= width) return marker;
  return std::string(width - marker.size(), ' ') + marker;
}

// The entry's text (a display name from the server) is shown, never executed.
std::string EntryLine(const std::string& marker, size_t width, const std::string& text) {
  return "  " + AlignMarker(marker, width) + " " + terminal::SanitizeText(text);
}

usererr::Result<std::string> readPromptInput(const input::Prompt& prompt) {
  input::LineScanner scanner = input::NewStdinScanner();
  return prompt.ProcessInput(scanner);
}

std::optional<long long> ParseDecimalInteger(const std::string& text) {
  size_t start = 0;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) start = 1;
  if (start == text.size()) return std::nullopt;
  for (size_t i = start; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
  }
  long long value = 0;
  const char* begin = text.data() + (text[0] == '+' ? 1 : 0);
  const auto [end, ec] = std::from_chars(begin, text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<int> CheckSelectionAnswer(const std::string& answer, int minIndex, int maxIndex,
                                        bool allowNavigation) {
  if (allowNavigation && answer == ".") return 0;
  if (allowNavigation && answer == "..") return -1;
  const std::optional<long long> number = ParseDecimalInteger(answer);
  if (!number || *number < minIndex || *number > maxIndex) return std::nullopt;
  return static_cast<int>(*number);
}

usererr::Result<CheckedInput> readAndCheckInput(const input::Prompt& prompt, int minIndex,
                                                int maxIndex, bool allowNavigation) {
  usererr::Result<std::string> answer = readPromptInput(prompt);
  if (!answer) return answer.error();
  const std::optional<int> index =
      CheckSelectionAnswer(*answer, minIndex, maxIndex, allowNavigation);
  if (!index) return CheckedInput{};
  return CheckedInput{*index, true};
}

namespace {

std::string selectionHint(int maxIndex, bool allowNavigationUp, bool allowNavigateHere) {
  if (maxIndex <= 0) return localize::Sprintf(localize::LoginSelectNavigation);
  if (!allowNavigationUp) return localize::Sprintf(localize::LoginSelectNumberRange, 1, maxIndex);
  if (allowNavigateHere) {
    return localize::Sprintf(localize::LoginSelectNumberRangeOrNavigation, 1, maxIndex);
  }
  return localize::Sprintf(localize::LoginSelectNumberRangeOrNavigationBack, 1, maxIndex);
}

}  // namespace

usererr::Result<int> selectByIndexOrNavigation(const input::Prompt& prompt, int maxIndex,
                                               bool allowNavigationUp, bool allowNavigateHere) {
  for (;;) {
    usererr::Result<CheckedInput> checked =
        readAndCheckInput(prompt, 1, maxIndex, allowNavigationUp);
    if (!checked) return checked.error();
    if (checked->valid && (checked->index != 0 || allowNavigateHere)) return checked->index;
    printer::Fprintln(printer::Console(),
                      selectionHint(maxIndex, allowNavigationUp, allowNavigateHere));
  }
}

}  // namespace zorv::interactive
