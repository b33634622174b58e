#include "command/padded_text.h"

#include "support/usererr/usererr.h"

namespace zorv::command {

PaddedText::PaddedText() : PaddedText(std::string()) {}

PaddedText::PaddedText(std::string text) {
  auto owned = std::make_shared<std::string>(std::move(text));
  const size_t size = owned->size();
  if (owned->capacity() < size + kPadding) owned->reserve(size + kPadding);
  text_ = std::string_view(owned->data(), size);
  // The capacity of a string is readable up to its end.
  readable_ = owned->capacity();
  owner_ = std::move(owned);
}

PaddedText::PaddedText(std::string_view text, size_t readable, std::shared_ptr<const void> owner)
    : text_(text), readable_(readable), owner_(std::move(owner)) {
  if (readable_ < text_.size() + kPadding) usererr::InternalError("document text without padding");
}

PaddedText PaddedText::Slice(std::string_view part) const {
  const size_t offset = static_cast<size_t>(part.data() - text_.data());
  if (part.data() < text_.data() || offset + part.size() > text_.size()) {
    usererr::InternalError("slice outside the document text");
  }
  return PaddedText(part, readable_ - offset, owner_);
}

}  // namespace zorv::command
