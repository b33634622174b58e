#pragma once

#include <ctime>
#include <string>

// Calendar and number conversions whose functions differ between systems.
namespace zorv::platform {

// The UTC calendar time of the seconds since the epoch; false when out of
// range.
bool UtcTime(std::time_t seconds, std::tm& out);

// The seconds since the epoch of a UTC calendar time (the inverse).
std::time_t UtcSeconds(std::tm& time);

// The number in text as strtod reads it in the "C" locale, whatever the
// process's locale.
double ParseDoubleC(const std::string& text);

}  // namespace zorv::platform
