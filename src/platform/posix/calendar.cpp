#include "platform/calendar.h"

#include <clocale>
#include <cstdlib>

#if __has_include(<xlocale.h>)
#include <xlocale.h>
#endif

namespace zorv::platform {

bool UtcTime(std::time_t seconds, std::tm& out) { return ::gmtime_r(&seconds, &out) != nullptr; }

std::time_t UtcSeconds(std::tm& time) { return ::timegm(&time); }

double ParseDoubleC(const std::string& text) {
  static const locale_t cLocale = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return ::strtod_l(text.c_str(), nullptr, cLocale);
}

}  // namespace zorv::platform
