#include "app/mask.h"

#include <cctype>
#include <string_view>

namespace zorv::app {
namespace {
constexpr std::string_view kConfidentialKeys[] = {"--password", "--jwt"};
constexpr std::string_view kMask = "***";
}  // namespace

// The keys are found without regard to case: a mistyped "--PASSWORD" is
// refused later as an unknown key, but its value is a password all the same
// and must not reach the trace.
std::vector<std::string> maskConfidentialParameterValues(const std::vector<std::string>& words) {
  std::vector<std::string> masked = words;
  for (size_t i = 0; i < words.size(); ++i) {
    std::string lower = words[i];
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (std::string_view key : kConfidentialKeys) {
      const size_t at = lower.find(key);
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
