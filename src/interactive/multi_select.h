#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A multiple-choice question on the whole console: a list of labels with a
// cursor, marked with space, narrowed by typing, paged, finished with enter.
namespace zorv::interactive {

// The error text of a question the user broke off with Ctrl+C (or SIGINT).
inline constexpr std::string_view kInterrupt = "interrupt";

// What one frame shows; a template turns it into lines.
struct MultiSelectView {
  struct Line {
    std::string label;
    std::string description;
    bool focused = false;
    bool marked = false;
  };
  std::string message;
  std::string help;  // shown when showHelp
  bool showHelp = false;
  bool filterEnabled = true;
  std::string filter;
  bool showAnswer = false;
  std::vector<Line> page;
  std::string focusIcon = ">";
  std::string markedIcon = "[x]";
  std::string unmarkedIcon = "[ ]";
};

// Lines of one frame; each line is cut to the console's width when drawn.
using MultiSelectTemplate = std::function<std::vector<std::string>(const MultiSelectView&)>;

// Whether the option at `index` with `label` stays visible for the typed
// filter text.
using MultiSelectFilter =
    std::function<bool(std::string_view filter, std::string_view label, size_t index)>;

struct MultiSelect {
  std::string Message;
  std::vector<std::string> Options;
  std::vector<std::string> Default;  // labels marked at the start
  size_t PageSize = 7;
  MultiSelectTemplate Template;  // nullptr: a plain template
  MultiSelectFilter Filter;      // nullptr: the label contains the text, ignoring case
  bool KeepFilter = false;       // keep the filter text after marking an option
};

struct MultiSelectAnswer {
  std::vector<std::string> marked;  // labels in option order
  // kInterrupt for Ctrl+C; "EOF" when the input ended; a system error text
  // otherwise.
  std::optional<std::string> error;
};

// Asks the question on standard input, which must be a console; the console
// mode and screen are restored on every way out.
MultiSelectAnswer AskMultiSelect(const MultiSelect& question);

// The state of a question, fed byte by byte (package internals, exposed for
// their tests).
class MultiSelectState {
 public:
  enum class Outcome { Continue, Done, Interrupt };

  explicit MultiSelectState(const MultiSelect& question);
  Outcome Feed(unsigned char byte);
  // The view of one page of at most pageSize lines around the cursor.
  MultiSelectView View(size_t pageSize);
  std::vector<std::string> Marked() const;
  const std::vector<size_t>& Visible() const { return visible_; }

 private:
  enum class Escape { None, Start, Sequence };
  void refilter();
  void move(long delta);
  void onSequence(const std::string& sequence);

  const MultiSelect& question_;
  std::vector<bool> marked_;
  std::vector<size_t> visible_;
  std::string filter_;
  size_t cursor_ = 0;  // position in visible_
  size_t top_ = 0;     // first visible position on the page
  size_t lastPageSize_ = 1;
  Escape escape_ = Escape::None;
  std::string sequence_;
};

}  // namespace zorv::interactive
