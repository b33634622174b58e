#include "app/mask.h"

#include <string_view>

namespace zorv::app {
namespace {
constexpr std::string_view kConfidentialKeys[] = {"--password"};
constexpr std::string_view kMask = "***";
}  // namespace

std::vector<std::string> maskConfidentialParameterValues(const std::vector<std::string>& words) {
  std::vector<std::string> masked = words;
  for (size_t i = 0; i < words.size(); ++i) {
    for (std::string_view key : kConfidentialKeys) {
      const size_t at = words[i].find(key);
      if (at == std::string::npos) continue;
      if (i + 1 < words.size()) masked[i + 1] = kMask;
      const size_t after = at + key.size();
      if (after < words[i].size() && words[i][after] == '=') {
        masked[i] = words[i].substr(0, after + 1) + std::string(kMask);
      }
    }
  }
  return masked;
}

}  // namespace zorv::app
