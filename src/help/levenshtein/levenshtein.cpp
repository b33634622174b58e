#include "help/levenshtein/levenshtein.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "support/text/utf8.h"

namespace zorv::help::levenshtein {
namespace {

// A row of this many counters, and the code points of a text one shorter,
// are kept on the stack.
constexpr std::size_t kInlineRow = 32;

// Decodes the code point at the front of text and removes its bytes. A byte
// that does not start a well-formed sequence is taken alone.
char32_t popCodePoint(std::string_view& text) {
  char32_t cp = 0;
  const std::size_t length = zorv::text::DecodeUtf8(text, 0, cp);
  if (length == 0) {
    const auto stray = static_cast<unsigned char>(text[0]);
    text.remove_prefix(1);
    return stray | 0x80000000u;  // a stray byte never equals a decoded code point
  }
  text.remove_prefix(length);
  return cp;
}

std::size_t countCodePoints(std::string_view text) {
  std::size_t n = 0;
  while (!text.empty()) {
    popCodePoint(text);
    ++n;
  }
  return n;
}

// The classic single-row computation: row[j] holds the distance between the
// part of the longer text read so far and the first j code points of the
// shorter one.
template <typename Counter>
int distance(std::string_view longer, std::span<const char32_t> shorter, std::span<Counter> row) {
  for (std::size_t j = 0; j < row.size(); ++j) row[j] = static_cast<Counter>(j);
  Counter i = 0;
  while (!longer.empty()) {
    const char32_t c = popCodePoint(longer);
    ++i;
    Counter diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j < row.size(); ++j) {
      const Counter above = row[j];
      const auto substitution = static_cast<Counter>(diagonal + (shorter[j - 1] == c ? 0 : 1));
      const auto insertion = static_cast<Counter>(row[j - 1] + 1);
      const auto deletion = static_cast<Counter>(above + 1);
      row[j] = std::min({substitution, insertion, deletion});
      diagonal = above;
    }
  }
  return static_cast<int>(row.back());
}

void decodeInto(std::string_view text, std::span<char32_t> points) {
  for (char32_t& p : points) p = popCodePoint(text);
}

// The distance between longer and shorter (of lengthShorter code points, at
// least one) with counters wide enough for the longer text.
template <typename Counter>
int distanceWith(std::string_view longer, std::string_view shorter, std::size_t lengthShorter) {
  const std::size_t rowSize = lengthShorter + 1;
  if (rowSize <= kInlineRow) {
    std::array<char32_t, kInlineRow - 1> points;
    std::array<Counter, kInlineRow> row;
    const std::span<char32_t> decoded(points.data(), lengthShorter);
    decodeInto(shorter, decoded);
    return distance<Counter>(longer, decoded, std::span<Counter>(row.data(), rowSize));
  }
  std::vector<char32_t> points(lengthShorter);
  decodeInto(shorter, points);
  std::vector<Counter> row(rowSize);
  return distance<Counter>(longer, points, row);
}

}  // namespace

int ComputeDistance(std::string_view a, std::string_view b) {
  if (a == b) return 0;
  std::size_t lengthA = countCodePoints(a);
  std::size_t lengthB = countCodePoints(b);
  if (lengthA < lengthB) {
    std::swap(a, b);
    std::swap(lengthA, lengthB);
  }
  if (lengthB == 0) return static_cast<int>(lengthA);
  // No counter exceeds the length of the longer text: 16 bits hold that for
  // words, wider counters keep very long texts exact.
  if (lengthA <= std::numeric_limits<std::uint16_t>::max()) {
    return distanceWith<std::uint16_t>(a, b, lengthB);
  }
  return distanceWith<std::uint32_t>(a, b, lengthB);
}

}  // namespace zorv::help::levenshtein
