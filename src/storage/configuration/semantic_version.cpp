#include "storage/configuration/semantic_version.h"

namespace zorv::configuration {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isIdentifierChar(char c) {
  return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}
bool isNumeric(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (!isDigit(c)) return false;
  }
  return true;
}

// A number without leading zeros at the front of text.
std::optional<std::string> takeNumber(std::string_view& text) {
  size_t n = 0;
  while (n < text.size() && isDigit(text[n])) ++n;
  if (n == 0 || (n > 1 && text[0] == '0')) return std::nullopt;
  std::string number(text.substr(0, n));
  text.remove_prefix(n);
  return number;
}

// Dot-separated identifiers up to the end or `stop`.
std::optional<std::vector<std::string>> takeIdentifiers(std::string_view& text, char stop,
                                                        bool numericWithoutZeros) {
  std::vector<std::string> ids;
  for (;;) {
    size_t n = 0;
    while (n < text.size() && isIdentifierChar(text[n])) ++n;
    const std::string_view id = text.substr(0, n);
    if (id.empty()) return std::nullopt;
    if (numericWithoutZeros && isNumeric(id) && id.size() > 1 && id[0] == '0') return std::nullopt;
    ids.emplace_back(id);
    text.remove_prefix(n);
    if (text.empty() || text[0] == stop) return ids;
    if (text[0] != '.') return std::nullopt;
    text.remove_prefix(1);
  }
}

int compareNumbers(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

int compareIdentifiers(const std::string& a, const std::string& b) {
  const bool an = isNumeric(a), bn = isNumeric(b);
  if (an && bn) return compareNumbers(a, b);
  if (an != bn) return an ? -1 : 1;  // numeric identifiers rank lower
  return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

}  // namespace

std::optional<SemanticVersion> ParseSemanticVersion(std::string_view text) {
  if (text.empty() || text[0] != 'v') return std::nullopt;
  text.remove_prefix(1);
  SemanticVersion v;
  auto major = takeNumber(text);
  if (!major) return std::nullopt;
  v.major = *major;
  v.minor = v.patch = "0";
  if (text.empty()) return v;
  if (text[0] != '.') return std::nullopt;
  text.remove_prefix(1);
  auto minor = takeNumber(text);
  if (!minor) return std::nullopt;
  v.minor = *minor;
  if (text.empty()) return v;
  if (text[0] != '.') return std::nullopt;
  text.remove_prefix(1);
  auto patch = takeNumber(text);
  if (!patch) return std::nullopt;
  v.patch = *patch;
  if (!text.empty() && text[0] == '-') {
    text.remove_prefix(1);
    auto pre = takeIdentifiers(text, '+', true);
    if (!pre) return std::nullopt;
    v.prerelease = std::move(*pre);
  }
  if (!text.empty() && text[0] == '+') {
    text.remove_prefix(1);
    if (!takeIdentifiers(text, '\0', false)) return std::nullopt;
  }
  if (!text.empty()) return std::nullopt;
  return v;
}

int CompareSemanticVersions(const SemanticVersion& a, const SemanticVersion& b) {
  if (int c = compareNumbers(a.major, b.major)) return c;
  if (int c = compareNumbers(a.minor, b.minor)) return c;
  if (int c = compareNumbers(a.patch, b.patch)) return c;
  // A release ranks above its pre-releases.
  if (a.prerelease.empty() != b.prerelease.empty()) return a.prerelease.empty() ? 1 : -1;
  for (size_t i = 0; i < a.prerelease.size() && i < b.prerelease.size(); ++i) {
    if (int c = compareIdentifiers(a.prerelease[i], b.prerelease[i])) return c;
  }
  if (a.prerelease.size() == b.prerelease.size()) return 0;
  return a.prerelease.size() < b.prerelease.size() ? -1 : 1;
}

}  // namespace zorv::configuration
