#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

// Helpers shared by the fuzz targets.
namespace zorv::fuzz {

inline std::string_view AsText(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// The words of a command line: the input split at NUL bytes.
inline std::vector<std::string> SplitWords(std::string_view text, size_t maxWords = 64) {
  std::vector<std::string> words;
  while (words.size() < maxWords) {
    const size_t end = text.find('\0');
    words.emplace_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return words;
}

// A file of the source tree (the shipped sandbox catalogue), read once.
inline std::string ReadSourceFile(const std::string& relativePath) {
  std::ifstream in(std::string(ZORV_SOURCE_DIR) + "/" + relativePath, std::ios::binary);
  if (!in) std::abort();
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A property of the code under test that does not hold is a finding: the
// property is named on the error stream, then the process aborts.
inline void CheckThat(bool holds, const char* property, int line) {
  if (holds) return;
  std::fprintf(stderr, "property does not hold (line %d): %s\n", line, property);
  std::abort();
}

}  // namespace zorv::fuzz

#define ZORV_FUZZ_CHECK(property) ::zorv::fuzz::CheckThat((property), #property, __LINE__)

namespace zorv::fuzz {}  // namespace zorv::fuzz
