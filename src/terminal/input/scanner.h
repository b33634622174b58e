#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zorv::input {

// The most a line may take in the scanner's buffer, line end included.
inline constexpr size_t kMaxLineBytes = 65536;

// Where a line scanner takes its bytes from. A source keeps what it has read
// ahead, so that several scanners over one source (several questions in a
// row, each with its own scanner) lose no input.
class LineSource {
 public:
  virtual ~LineSource() = default;

  // The next line without its line end (a carriage return before the line
  // feed is dropped). nullopt when no line is left: then StopReason() tells
  // why (nullopt at a clean end of input, else the error text). A source that
  // has stopped stays stopped.
  std::optional<std::string> NextLine();
  const std::optional<std::string>& StopReason() const { return stopReason_; }

 protected:
  // Reads up to `size` bytes into `buffer`: the count, 0 at the end of input,
  // or -1 with the error text in `error`.
  virtual long ReadSome(char* buffer, size_t size, std::string& error) = 0;

 private:
  std::string pending_;
  bool ended_ = false;
  bool stopped_ = false;
  std::optional<std::string> stopReason_;
};

// Splits input into lines for the prompts.
class LineScanner {
 public:
  explicit LineScanner(std::shared_ptr<LineSource> source) : source_(std::move(source)) {}

  // Advances to the next line; false when none is left.
  bool Scan();
  // The line found by the last successful Scan.
  const std::string& Bytes() const { return line_; }
  // The line found by the last successful Scan, handed over in its buffer
  // (a password is not copied); the scanner keeps an empty line.
  std::string TakeBytes() { return std::move(line_); }
  // After Scan returned false: the error that stopped the scanner, or
  // nullopt when the input simply ended.
  std::optional<std::string> Err() const { return source_->StopReason(); }

 private:
  std::shared_ptr<LineSource> source_;
  std::string line_;
};

// A scanner over standard input (of the console bound now). All scanners
// made by it for one console share one source, so read-ahead input is kept
// for the next question.
LineScanner NewStdinScanner();

// A scanner over a fixed text (for callers that already hold the input).
LineScanner NewStringScanner(std::string text);

// A source over an open file descriptor (not owned).
std::shared_ptr<LineSource> NewFdSource(int fd);

// The text of a line that does not fit the buffer and of the end of input.
inline constexpr std::string_view kLineTooLongText = "token too long";
inline constexpr std::string_view kEndOfInputText = "EOF";

}  // namespace zorv::input
