#pragma once

#include <optional>
#include <string>

#include "support/usererr/usererr.h"
#include "terminal/input/input.h"

// Numbered answers on the console: the "[1]", "[..]" and "[.]" markers in
// front of the entries of a choice, and the question that accepts a number
// of the list or a navigation answer and repeats until it gets one.
namespace zorv::interactive {

// The marker of an entry: "[..]" for -1 (one level up), "[.]" for 0 (stay
// here), "[n]" for n > 0, rendered in the list number style.
std::string makeSelectionEntry(int index);

// The markers "[1]" to "[highest]" of a long list, each the same as
// makeSelectionEntry's. The style is applied once: when it only wraps the
// text in the same sequences (checked on the shortest and the longest
// marker), the others are the number put between them; else each marker
// is styled on its own.
class SelectionEntries {
 public:
  explicit SelectionEntries(int highest);
  std::string operator()(int index) const;

 private:
  std::string wrapped(int index) const;

  bool wraps_ = false;
  std::string before_;
  std::string after_;
};

// The marker right-aligned in `width` columns (counted on the rendered text,
// so that markers of one list line up whatever their styling).
std::string AlignMarker(const std::string& marker, size_t width);

// "  ", the marker right-aligned in `width` columns, " " and the text.
std::string EntryLine(const std::string& marker, size_t width, const std::string& text);

// Asks the question once with a new line scanner over standard input.
usererr::Result<std::string> readPromptInput(const input::Prompt& prompt);

// The index an answer stands for: "." is 0 and ".." is -1 when navigation is
// allowed; a decimal integer from minIndex to maxIndex is itself. nullopt for
// every other answer (also an empty one).
std::optional<int> CheckSelectionAnswer(const std::string& answer, int minIndex, int maxIndex,
                                        bool allowNavigation);

// Asks once and judges the answer with CheckSelectionAnswer.
struct CheckedInput {
  int index = 0;
  bool valid = false;
};
usererr::Result<CheckedInput> readAndCheckInput(const input::Prompt& prompt, int minIndex,
                                                int maxIndex, bool allowNavigation);

// Asks until the answer is a number from 1 to maxIndex, ".." (-1, only with
// allowNavigationUp) or "." (0, only with allowNavigateHere); after every
// other answer a line tells what is accepted. A user error of the question
// (Ctrl+C, end of input) is returned.
usererr::Result<int> selectByIndexOrNavigation(const input::Prompt& prompt, int maxIndex,
                                               bool allowNavigationUp, bool allowNavigateHere);

// A decimal integer with an optional sign, nothing else; nullopt otherwise
// (also when it does not fit).
std::optional<long long> ParseDecimalInteger(const std::string& text);

}  // namespace zorv::interactive
