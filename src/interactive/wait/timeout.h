#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "support/usererr/usererr.h"

namespace zorv::wait {

using Duration = std::chrono::nanoseconds;

// The longest wait a user may ask for.
inline constexpr Duration kMaxAllowedWaitDuration = std::chrono::hours(10);
// The shortest wait a user may ask for, unless replaced.
inline constexpr Duration kDefaultMinAllowedWaitDuration = std::chrono::minutes(1);

// The shortest wait currently allowed.
Duration MinAllowedWaitDuration();
// Replaces the shortest allowed wait (start-up, from the environment).
void SetMinAllowedWaitDuration(Duration bound);
// Applies the value of ZORV_MIN_ALLOWED_ASYNC_WAIT_DURATION_SECONDS: a whole
// number of seconds (optionally signed) replaces the shortest allowed wait;
// an absent value or one that is not a whole number changes nothing.
void ApplyMinAllowedWaitDurationSeconds(std::optional<std::string_view> value);

// A duration such as 90s, 1.5h or 2h45m: an optional sign and one or more
// decimal numbers, each with an optional fraction and one of the units ns,
// us (µs), ms, s, m, h; "0" alone is zero. nullopt for anything else,
// including values beyond the range of the nanosecond count.
std::optional<Duration> ParseDuration(std::string_view text);

// Whole seconds written with the units h, m and s, leading zero units left
// out: 0s, 45s, 1m0s, 10h0m0s. Fractions of a second are dropped.
std::string FormatWholeSeconds(Duration d);

// The wait time-out given by the user: a duration between the shortest and
// the longest allowed wait, both included. Every failure has exit code 2.
usererr::Result<Duration> ParseWaitTimeout(std::string_view value);

// The time between two polls for a time-out (each bound included):
// up to 5s 0.1s, up to 15s 1s, up to 10m 15s, up to 1h 2m, up to 4h 5m,
// else 15m.
Duration calculatePollingInterval(Duration timeout);

}  // namespace zorv::wait
