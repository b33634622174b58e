#include "platform/calendar.h"

#include <clocale>
#include <cstdlib>

namespace zorv::platform {
namespace {

// The C runtime's gmtime_s and _mkgmtime stop at the year 3000: the civil
// calendar is computed here instead (days from 1970-01-01, proleptic
// Gregorian).
constexpr std::int64_t kSecondsPerDay = 86400;

std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2 ? 1 : 0;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

}  // namespace

bool UtcTime(std::time_t seconds, std::tm& out) {
  const std::int64_t s = seconds;
  std::int64_t days = s / kSecondsPerDay;
  std::int64_t rest = s % kSecondsPerDay;
  if (rest < 0) {
    rest += kSecondsPerDay;
    --days;
  }
  const std::int64_t z = days + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2 ? 1 : 0);
  out = std::tm{};
  out.tm_year = static_cast<int>(y - 1900);
  out.tm_mon = static_cast<int>(m - 1);
  out.tm_mday = static_cast<int>(d);
  out.tm_hour = static_cast<int>(rest / 3600);
  out.tm_min = static_cast<int>(rest % 3600 / 60);
  out.tm_sec = static_cast<int>(rest % 60);
  out.tm_wday = static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
  out.tm_yday = static_cast<int>(days - daysFromCivil(y, 1, 1));
  return true;
}

std::time_t UtcSeconds(std::tm& time) {
  // Months out of range carry into the year, as timegm does.
  std::int64_t year = std::int64_t{time.tm_year} + 1900 + time.tm_mon / 12;
  int month = time.tm_mon % 12;
  if (month < 0) {
    month += 12;
    --year;
  }
  const std::int64_t days =
      daysFromCivil(year, static_cast<unsigned>(month + 1), 1) + time.tm_mday - 1;
  const std::int64_t seconds = days * kSecondsPerDay + std::int64_t{time.tm_hour} * 3600 +
                               std::int64_t{time.tm_min} * 60 + time.tm_sec;
  UtcTime(static_cast<std::time_t>(seconds), time);
  return static_cast<std::time_t>(seconds);
}

double ParseDoubleC(const std::string& text) {
  static const _locale_t cLocale = ::_create_locale(LC_ALL, "C");
  return ::_strtod_l(text.c_str(), nullptr, cLocale);
}

}  // namespace zorv::platform
