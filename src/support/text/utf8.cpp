#include "support/text/utf8.h"

#include <vector>

namespace zorv::text {

size_t DecodeUtf8(std::string_view text, size_t i, char32_t& cp) {
  const auto lead = static_cast<unsigned char>(text[i]);
  cp = lead;
  if (lead < 0x80) return 1;
  size_t length = 0;
  if ((lead & 0xe0) == 0xc0) {
    length = 2;
    cp = lead & 0x1fu;
  } else if ((lead & 0xf0) == 0xe0) {
    length = 3;
    cp = lead & 0x0fu;
  } else if ((lead & 0xf8) == 0xf0) {
    length = 4;
    cp = lead & 0x07u;
  } else {
    return 0;
  }
  if (length > text.size() - i) return 0;
  for (size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xc0) != 0x80) return 0;
    cp = (cp << 6) | (next & 0x3fu);
  }
  static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kSmallest[length] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return 0;
  return length;
}

bool IsValidUtf8(std::string_view text) {
  char32_t cp = 0;
  for (size_t i = 0; i < text.size();) {
    const size_t length = DecodeUtf8(text, i, cp);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xc0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xe0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3f)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
  } else {
    out.push_back(static_cast<char>(0xf0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3f)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3f)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
  }
}

size_t PreviousCharacterStart(std::string_view text, size_t end, size_t begin) {
  if (end <= begin) return end;
  size_t start = end - 1;
  while (start > begin && IsUtf8Continuation(static_cast<unsigned char>(text[start]))) --start;
  return start;
}

size_t NextCharacterStart(std::string_view text, size_t i) {
  size_t next = i + 1;
  while (next < text.size() && IsUtf8Continuation(static_cast<unsigned char>(text[next]))) ++next;
  return next;
}

std::string_view LongestFittingStart(std::string_view text, size_t columns,
                                     const std::function<size_t(std::string_view)>& width) {
  if (width(text) <= columns) return text;
  std::vector<size_t> boundaries;  // the ends of the characters, in order
  for (size_t i = 0; i < text.size(); i = NextCharacterStart(text, i)) {
    boundaries.push_back(NextCharacterStart(text, i));
  }
  // The first boundary whose start is too wide; everything before fits.
  size_t low = 0;
  size_t high = boundaries.size() - 1;  // the whole text is too wide
  while (low < high) {
    const size_t middle = low + (high - low) / 2;
    if (width(text.substr(0, boundaries[middle])) > columns) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  return text.substr(0, low == 0 ? 0 : boundaries[low - 1]);
}

}  // namespace zorv::text
