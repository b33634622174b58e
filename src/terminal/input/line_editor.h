#pragma once

#include <cstddef>
#include <string>

// The editing state of one visible input line, fed byte by byte from a
// console in raw mode. It knows nothing of the prompt in front of it: the
// echo only moves the cursor relative to where it stands.
namespace zorv::input {

class LineEditor {
 public:
  enum class Outcome {
    Continue,    // more bytes are needed
    Done,        // Enter ended the line
    EndOfInput,  // Ctrl+C, or Ctrl+D on an empty line
  };

  // Takes one byte. What has to be written to the console to show the
  // change is appended to `echo`.
  Outcome Feed(unsigned char byte, std::string& echo);

  const std::string& Line() const { return line_; }
  size_t Cursor() const { return cursor_; }
  // Starts a new line.
  void Reset();

 private:
  enum class Escape { None, Start, Csi, Ss3 };

  Outcome feedControl(unsigned char byte, std::string& echo);
  void feedEscape(unsigned char byte, std::string& echo);
  void feedText(unsigned char byte, std::string& echo);
  void insert(const std::string& text, std::string& echo);
  void eraseRange(size_t from, size_t to, std::string& echo);
  void moveTo(size_t position, std::string& echo);
  size_t previousBoundary(size_t position) const;
  size_t nextBoundary(size_t position) const;

  std::string line_;
  size_t cursor_ = 0;
  Escape escape_ = Escape::None;
  std::string escapeParameters_;
  std::string partialCharacter_;  // the leading bytes of a UTF-8 sequence
  size_t partialExpected_ = 0;
};

// The number of terminal columns a UTF-8 text takes.
size_t DisplayWidth(const std::string& text);

}  // namespace zorv::input
