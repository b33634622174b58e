#include "interactive/wait/timeout.h"

#include <charconv>
#include <cstdint>
#include <limits>

#include "support/localize/localize.h"

namespace zorv::wait {
namespace {

using namespace std::chrono_literals;

constexpr uint64_t kLimit = uint64_t{1} << 63;  // magnitude of the most negative count

Duration minAllowed = kDefaultMinAllowedWaitDuration;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads the leading digits; false on overflow of the magnitude.
bool leadingInt(std::string_view& s, uint64_t& value) {
  size_t i = 0;
  value = 0;
  for (; i < s.size() && isDigit(s[i]); ++i) {
    if (value > (kLimit - 1) / 10) return false;
    value = value * 10 + static_cast<uint64_t>(s[i] - '0');
    if (value > kLimit) return false;
  }
  s.remove_prefix(i);
  return true;
}

// Reads the digits of a fraction; digits beyond what fits are ignored.
void leadingFraction(std::string_view& s, uint64_t& value, double& scale) {
  size_t i = 0;
  value = 0;
  scale = 1;
  bool overflow = false;
  for (; i < s.size() && isDigit(s[i]); ++i) {
    if (overflow) continue;
    if (value > (std::numeric_limits<int64_t>::max() - 9) / 10) {
      overflow = true;
      continue;
    }
    value = value * 10 + static_cast<uint64_t>(s[i] - '0');
    scale *= 10;
  }
  s.remove_prefix(i);
}

// Nanoseconds per unit; 0 for an unknown unit.
uint64_t unitNanoseconds(std::string_view unit) {
  if (unit == "ns") return 1;
  if (unit == "us" || unit == "\xC2\xB5s" || unit == "\xCE\xBCs") return 1000;
  if (unit == "ms") return uint64_t{1000} * 1000;
  if (unit == "s") return uint64_t{1000} * 1000 * 1000;
  if (unit == "m") return uint64_t{60} * 1000 * 1000 * 1000;
  if (unit == "h") return uint64_t{3600} * 1000 * 1000 * 1000;
  return 0;
}

}  // namespace

Duration MinAllowedWaitDuration() { return minAllowed; }

void SetMinAllowedWaitDuration(Duration bound) { minAllowed = bound; }

void ApplyMinAllowedWaitDurationSeconds(std::optional<std::string_view> value) {
  if (!value || value->empty()) return;
  std::string_view digits = *value;
  if (digits.front() == '+') digits.remove_prefix(1);
  int64_t seconds = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), seconds);
  if (ec != std::errc() || end != digits.data() + digits.size()) return;
  // Beyond a nanosecond count's range the bound saturates.
  constexpr int64_t kMaxSeconds = std::numeric_limits<int64_t>::max() / 1000000000;
  if (seconds > kMaxSeconds) seconds = kMaxSeconds;
  if (seconds < -kMaxSeconds) seconds = -kMaxSeconds;
  SetMinAllowedWaitDuration(std::chrono::seconds(seconds));
}

std::optional<Duration> ParseDuration(std::string_view s) {
  bool negative = false;
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  if (s == "0") return Duration::zero();
  if (s.empty()) return std::nullopt;
  uint64_t total = 0;
  while (!s.empty()) {
    if (!(s.front() == '.' || isDigit(s.front()))) return std::nullopt;
    uint64_t whole = 0;
    const size_t before = s.size();
    if (!leadingInt(s, whole)) return std::nullopt;
    const bool hasWhole = s.size() != before;
    uint64_t fraction = 0;
    double scale = 1;
    bool hasFraction = false;
    if (!s.empty() && s.front() == '.') {
      s.remove_prefix(1);
      const size_t fractionStart = s.size();
      leadingFraction(s, fraction, scale);
      hasFraction = s.size() != fractionStart;
    }
    if (!hasWhole && !hasFraction) return std::nullopt;
    size_t unitLength = 0;
    while (unitLength < s.size() && s[unitLength] != '.' && !isDigit(s[unitLength])) ++unitLength;
    if (unitLength == 0) return std::nullopt;
    const uint64_t unit = unitNanoseconds(s.substr(0, unitLength));
    s.remove_prefix(unitLength);
    if (unit == 0) return std::nullopt;
    if (whole > kLimit / unit) return std::nullopt;
    whole *= unit;
    if (fraction > 0) {
      whole += static_cast<uint64_t>(static_cast<double>(fraction) *
                                     (static_cast<double>(unit) / scale));
      if (whole > kLimit) return std::nullopt;
    }
    total += whole;
    if (total > kLimit) return std::nullopt;
  }
  if (negative) return Duration(static_cast<int64_t>(0 - total));
  if (total > kLimit - 1) return std::nullopt;
  return Duration(static_cast<int64_t>(total));
}

std::string FormatWholeSeconds(Duration d) {
  int64_t seconds = std::chrono::duration_cast<std::chrono::seconds>(d).count();
  std::string out;
  if (seconds < 0) {
    out = "-";
    seconds = -seconds;
  }
  const int64_t hours = seconds / 3600;
  const int64_t minutes = seconds % 3600 / 60;
  const int64_t rest = seconds % 60;
  if (hours > 0) out += std::to_string(hours) + "h";
  if (hours > 0 || minutes > 0) out += std::to_string(minutes) + "m";
  return out + std::to_string(rest) + "s";
}

usererr::Result<Duration> ParseWaitTimeout(std::string_view value) {
  const std::optional<Duration> timeout = ParseDuration(value);
  if (!timeout) return usererr::NewFailure(localize::WaitInvalidDurationFormat, std::string(value));
  if (*timeout < MinAllowedWaitDuration()) {
    return usererr::NewFailure(localize::WaitTimeoutTooShort,
                               FormatWholeSeconds(MinAllowedWaitDuration()));
  }
  if (*timeout > kMaxAllowedWaitDuration) {
    return usererr::NewFailure(localize::WaitTimeoutTooLong,
                               FormatWholeSeconds(kMaxAllowedWaitDuration));
  }
  return *timeout;
}

Duration calculatePollingInterval(Duration timeout) {
  if (timeout <= 5s) return 100ms;
  if (timeout <= 15s) return 1s;
  if (timeout <= 10min) return 15s;
  if (timeout <= 1h) return 2min;
  if (timeout <= 4h) return 5min;
  return 15min;
}

}  // namespace zorv::wait
