#include "terminal/input/line_editor.h"

#include <utf8proc.h>

#include "support/text/utf8.h"
#include "terminal/input/keys.h"

namespace zorv::input {

namespace {

using namespace keys;  // NOLINT: the key bytes

// The length of the UTF-8 sequence a lead byte starts; 1 for a byte that
// starts none (it is kept as it is).
size_t sequenceLength(unsigned char lead) {
  if (lead >= 0xc2 && lead <= 0xdf) return 2;
  if (lead >= 0xe0 && lead <= 0xef) return 3;
  if (lead >= 0xf0 && lead <= 0xf4) return 4;
  return 1;
}

void cursorLeft(size_t columns, std::string& echo) {
  if (columns > 0) echo += "\x1b[" + std::to_string(columns) + "D";
}

void cursorRight(size_t columns, std::string& echo) {
  if (columns > 0) echo += "\x1b[" + std::to_string(columns) + "C";
}

}  // namespace

size_t DisplayWidth(const std::string& text) {
  size_t width = 0;
  const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
  size_t i = 0;
  while (i < text.size()) {
    utf8proc_int32_t codepoint = 0;
    const utf8proc_ssize_t n =
        utf8proc_iterate(bytes + i, static_cast<utf8proc_ssize_t>(text.size() - i), &codepoint);
    if (n <= 0) {
      width += 1;  // a stray byte shows as one replacement character
      i += 1;
      continue;
    }
    const int w = utf8proc_charwidth(codepoint);
    width += w > 0 ? static_cast<size_t>(w) : 0;
    i += static_cast<size_t>(n);
  }
  return width;
}

void LineEditor::Reset() {
  line_.clear();
  cursor_ = 0;
  escape_ = Escape::None;
  escapeParameters_.clear();
  partialCharacter_.clear();
  partialExpected_ = 0;
}

LineEditor::Outcome LineEditor::Feed(unsigned char byte, std::string& echo) {
  if (escape_ != Escape::None) {
    if (escape_ != Escape::Start || byte == '[' || byte == 'O') {
      feedEscape(byte, echo);
      return Outcome::Continue;
    }
    escape_ = Escape::None;  // Alt plus a key: the key counts alone
  }
  if (!partialCharacter_.empty() && !text::IsUtf8Continuation(byte)) {
    insert(partialCharacter_, echo);  // an unfinished sequence stays as typed
    partialCharacter_.clear();
    partialExpected_ = 0;
  }
  if (byte < 0x20 || byte == kDelete) return feedControl(byte, echo);
  feedText(byte, echo);
  return Outcome::Continue;
}

LineEditor::Outcome LineEditor::feedControl(unsigned char byte, std::string& echo) {
  switch (byte) {
    case '\r':
    case '\n':
      echo += "\r\n";
      return Outcome::Done;
    case kCtrlC:
      return Outcome::EndOfInput;
    case kCtrlD:
      if (line_.empty()) return Outcome::EndOfInput;
      if (cursor_ < line_.size()) eraseRange(cursor_, nextBoundary(cursor_), echo);
      break;
    case kDelete:
    case kCtrlH:
      if (cursor_ > 0) eraseRange(previousBoundary(cursor_), cursor_, echo);
      break;
    case kCtrlA:
      moveTo(0, echo);
      break;
    case kCtrlE:
      moveTo(line_.size(), echo);
      break;
    case kCtrlB:
      if (cursor_ > 0) moveTo(previousBoundary(cursor_), echo);
      break;
    case kCtrlF:
      if (cursor_ < line_.size()) moveTo(nextBoundary(cursor_), echo);
      break;
    case kCtrlK:
      eraseRange(cursor_, line_.size(), echo);
      break;
    case kCtrlU:
      eraseRange(0, cursor_, echo);
      break;
    case kEscape:
      escape_ = Escape::Start;
      escapeParameters_.clear();
      break;
    default:
      break;  // other control keys are not part of a line
  }
  return Outcome::Continue;
}

void LineEditor::feedEscape(unsigned char byte, std::string& echo) {
  if (escape_ == Escape::Start) {
    escape_ = byte == '[' ? Escape::Csi : Escape::Ss3;
    return;
  }
  if (escape_ == Escape::Csi && byte >= 0x20 && byte <= 0x3f) {
    escapeParameters_.push_back(static_cast<char>(byte));
    return;
  }
  escape_ = Escape::None;
  const std::string& p = escapeParameters_;
  if (byte == 'D' && cursor_ > 0) {
    moveTo(previousBoundary(cursor_), echo);
  } else if (byte == 'C' && cursor_ < line_.size()) {
    moveTo(nextBoundary(cursor_), echo);
  } else if (byte == 'H' || (byte == '~' && (p == "1" || p == "7"))) {
    moveTo(0, echo);
  } else if (byte == 'F' || (byte == '~' && (p == "4" || p == "8"))) {
    moveTo(line_.size(), echo);
  } else if (byte == '~' && p == "3" && cursor_ < line_.size()) {
    eraseRange(cursor_, nextBoundary(cursor_), echo);
  }
}

void LineEditor::feedText(unsigned char byte, std::string& echo) {
  if (text::IsUtf8Continuation(byte) && !partialCharacter_.empty()) {
    partialCharacter_.push_back(static_cast<char>(byte));
    if (partialCharacter_.size() == partialExpected_) {
      insert(partialCharacter_, echo);
      partialCharacter_.clear();
      partialExpected_ = 0;
    }
    return;
  }
  const size_t length = sequenceLength(byte);
  if (length == 1) {
    insert(std::string(1, static_cast<char>(byte)), echo);
    return;
  }
  partialCharacter_.assign(1, static_cast<char>(byte));
  partialExpected_ = length;
}

void LineEditor::insert(const std::string& text, std::string& echo) {
  const std::string tail = line_.substr(cursor_);
  line_.insert(cursor_, text);
  cursor_ += text.size();
  echo += text;
  echo += tail;
  cursorLeft(DisplayWidth(tail), echo);
}

void LineEditor::eraseRange(size_t from, size_t to, std::string& echo) {
  if (from >= to) return;
  moveTo(from, echo);
  const size_t erasedWidth = DisplayWidth(line_.substr(from, to - from));
  line_.erase(from, to - from);
  const std::string tail = line_.substr(from);
  echo += tail;
  echo += std::string(erasedWidth, ' ');
  cursorLeft(DisplayWidth(tail) + erasedWidth, echo);
}

void LineEditor::moveTo(size_t position, std::string& echo) {
  if (position < cursor_) {
    cursorLeft(DisplayWidth(line_.substr(position, cursor_ - position)), echo);
  } else {
    cursorRight(DisplayWidth(line_.substr(cursor_, position - cursor_)), echo);
  }
  cursor_ = position;
}

size_t LineEditor::previousBoundary(size_t position) const {
  return text::PreviousCharacterStart(line_, position);
}

size_t LineEditor::nextBoundary(size_t position) const {
  return text::NextCharacterStart(line_, position);
}

}  // namespace zorv::input
