#pragma once

#include <cstddef>
#include <functional>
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

// Character boundaries for editing and cutting text: a character is a byte
// that is no continuation byte (10xxxxxx) with the continuation bytes after
// it, so that text which is not well-formed is still cut somewhere.
constexpr bool IsUtf8Continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The start of the character that ends at `end`, not before `begin`; `end`
// itself when it is not after `begin`.
size_t PreviousCharacterStart(std::string_view text, size_t end, size_t begin = 0);

// The end of the character that starts at `i` (below the size).
size_t NextCharacterStart(std::string_view text, size_t i);

// The longest start of the text, cut at a character boundary, whose width is
// at most `columns`. `width` measures a text (in terminal cells, say) and
// must not shrink when text is added; it is asked about O(log n) starts, so
// that cutting a long text costs no more than measuring it a few times.
std::string_view LongestFittingStart(std::string_view text, size_t columns,
                                     const std::function<size_t(std::string_view)>& width);

}  // namespace zorv::text
