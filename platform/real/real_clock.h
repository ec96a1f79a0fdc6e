// Local-time arithmetic behind the real clock's SetDate and SetTime.
#pragma once
#include <ctime>
#include <optional>

namespace karv::real_clock {

// The moment `now` with its local date replaced and its time of day kept; nothing
// for a date that does not exist or lies outside 1980-2099.
std::optional<std::time_t> WithDate(std::time_t now, int year, int month, int day);

// The moment `now` with its local time of day replaced and its date kept; nothing
// for a time outside 00:00:00-23:59:59 or one the local clock skips.
std::optional<std::time_t> WithTime(std::time_t now, int hour, int minute, int second);

}  // namespace karv::real_clock
