#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace zorv::command {

// A document text that the parser may read in place: at least kPadding
// readable bytes follow its end. The owner keeps the bytes alive (a string,
// a mapped file) for as long as any copy of the text, or anything decoded
// lazily from it, is in use.
class PaddedText {
 public:
  static constexpr size_t kPadding = 64;

  PaddedText();
  // Takes the string over; it is only copied when it lacks the spare capacity.
  explicit PaddedText(std::string text);
  // Bytes that some owner keeps alive, with `readable` bytes readable from
  // the start of `text` (at least text.size() + kPadding).
  PaddedText(std::string_view text, size_t readable, std::shared_ptr<const void> owner);

  std::string_view Text() const { return text_; }
  size_t Readable() const { return readable_; }
  // A part of this text; it shares the owner and the readable bytes behind it.
  PaddedText Slice(std::string_view part) const;

 private:
  std::string_view text_;
  size_t readable_ = 0;
  std::shared_ptr<const void> owner_;
};

}  // namespace zorv::command
