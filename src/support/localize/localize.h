#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace zorv::localize {

// One named catalogue message: an English printf-style format.
struct Entry {
  std::string_view name;
  std::string_view msg;
};

#define ZORV_ENTRY(name, text) extern const Entry name;
#include "support/localize/catalogue.inc"
#undef ZORV_ENTRY

// Bytes printed by %x as lower-case hex digits (a text given to %x prints the
// same way; this type only documents the intent at the call site).
struct Bytes {
  std::string data;
};

// One formatting argument.
class Arg {
 public:
  using Value = std::variant<std::string, int64_t, uint64_t, double, bool, Bytes>;

  Arg(std::string_view s) : value_(std::string(s)) {}
  Arg(const std::string& s) : value_(s) {}
  Arg(const char* s) : value_(std::string(s ? s : "")) {}
  Arg(bool b) : value_(b) {}
  Arg(double d) : value_(d) {}
  Arg(float d) : value_(static_cast<double>(d)) {}
  Arg(Bytes b) : value_(std::move(b)) {}
  template <typename I>
  requires(std::is_integral_v<I> && !std::is_same_v<I, bool> && !std::is_same_v<I, char>) Arg(I i) {
    if constexpr (std::is_signed_v<I>) {
      value_ = static_cast<int64_t>(i);
    } else {
      value_ = static_cast<uint64_t>(i);
    }
  }

  const Value& value() const { return value_; }

 private:
  Value value_;
};

// Formats like Go's English message printer: verbs %s %v %d %q %x, %%, the
// explicit argument index %[n]s, digit grouping for integers under %d and %v,
// "%!s(MISSING)" for a verb without an argument, "%!s(BADINDEX)" for an index
// that names no argument and "%!(NOVERB)" for a lone "%" at the end. Flags,
// width and precision are accepted and ignored.
std::string Format(std::string_view format, std::span<const Arg> args);

// Creates the English printer. The printer has no state of its own; start-up
// calls it so that the order of its steps stays visible.
void Init();

template <typename... A>
std::string Sprintf(const Entry& entry, const A&... args) {
  const std::array<Arg, sizeof...(A)> list{Arg(args)...};
  return Format(entry.msg, list);
}

// A text that is not a catalogue entry (from a command definition), formatted
// as a format without arguments.
std::string SprintS(std::string_view text);

// Formats and writes straight to standard output, without a line break.
void WriteStdout(std::string_view text);
template <typename... A>
void Printf(const Entry& entry, const A&... args) {
  WriteStdout(Sprintf(entry, args...));
}

// Helpers shared with renderers.
std::string GroupDigits(std::string_view digits);  // "-1234567" -> "-1,234,567"
std::string FormatFloatG(double value);            // Go's %v / %g, shortest form
// Go's %q for a text: control, space-like, format and unassigned characters
// and invalid UTF-8 bytes are escaped (\n, \x01, \u00a0, \U000e0001, \xff).
std::string Quote(std::string_view text);

}  // namespace zorv::localize
