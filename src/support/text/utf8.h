#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// UTF-8 decoding and encoding shared by every package that walks text by
// code point.
namespace zorv::text {

// Decodes the sequence at text[i]: returns its length (1 to 4) and sets cp,
// or returns 0 when the bytes there are not well-formed UTF-8 (an overlong
// form, a surrogate, a value above U+10FFFF, a sequence cut short, a stray
// continuation byte or a byte that never leads). i must be below the size.
size_t DecodeUtf8(std::string_view text, size_t i, char32_t& cp);

// Whether the whole text is well-formed UTF-8.
bool IsValidUtf8(std::string_view text);

// Appends the UTF-8 form of a code point (at most U+10FFFF).
void AppendUtf8(std::string& out, char32_t cp);

}  // namespace zorv::text
