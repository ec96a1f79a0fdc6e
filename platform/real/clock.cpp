// The system clock: local date and time, setting it through the operating system,
// and waiting in timer ticks.
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/machine_settings.h"
#include "platform/real/real_clock.h"
#include "platform/real/real_devices.h"

namespace karv {
namespace real_clock {
namespace {

// mktime over the fields, accepted only when it kept every field as given (it
// normalises 30 February to 2 March and a skipped hour to the next one).
std::optional<std::time_t> Exactly(std::tm fields) {
  const std::tm wanted = fields;
  fields.tm_isdst = -1;
  const std::time_t t = std::mktime(&fields);
  if (t == static_cast<std::time_t>(-1)) return std::nullopt;
  if (fields.tm_year != wanted.tm_year || fields.tm_mon != wanted.tm_mon ||
      fields.tm_mday != wanted.tm_mday || fields.tm_hour != wanted.tm_hour ||
      fields.tm_min != wanted.tm_min || fields.tm_sec != wanted.tm_sec) {
    return std::nullopt;
  }
  return t;
}

std::optional<std::tm> Local(std::time_t t) {
  std::tm fields{};
  if (!localtime_r(&t, &fields)) return std::nullopt;
  return fields;
}

}  // namespace

std::optional<std::time_t> WithDate(std::time_t now, int year, int month, int day) {
  if (year < 1980 || year > 2099 || month < 1 || month > 12 || day < 1 || day > 31) {
    return std::nullopt;
  }
  auto fields = Local(now);
  if (!fields) return std::nullopt;
  fields->tm_year = year - 1900;
  fields->tm_mon = month - 1;
  fields->tm_mday = day;
  return Exactly(*fields);
}

std::optional<std::time_t> WithTime(std::time_t now, int hour, int minute, int second) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) {
    return std::nullopt;
  }
  auto fields = Local(now);
  if (!fields) return std::nullopt;
  fields->tm_hour = hour;
  fields->tm_min = minute;
  fields->tm_sec = second;
  return Exactly(*fields);
}

}  // namespace real_clock

namespace {

class RealClock : public Clock {
 public:
  RealClock() { refuse_ = MachineSetting("clock") == "refuse"; }

  DateTime Now() override {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return Local(ts.tv_sec, static_cast<int>(ts.tv_nsec / 10'000'000));
  }

  DateTime LocalTime(std::chrono::system_clock::time_point when) override {
    const auto seconds = std::chrono::floor<std::chrono::seconds>(when);
    const auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(when - seconds);
    return Local(std::chrono::system_clock::to_time_t(seconds),
                 static_cast<int>(rest.count() / 10));
  }

  bool SetDate(int year, int month, int day) override {
    if (refuse_) return false;
    timespec ts{};
    if (clock_gettime(CLOCK_REALTIME, &ts) != 0) return false;
    const auto t = real_clock::WithDate(ts.tv_sec, year, month, day);
    if (!t) return false;
    ts.tv_sec = *t;  // the fraction of the second runs on
    return clock_settime(CLOCK_REALTIME, &ts) == 0;
  }

  bool SetTime(int hour, int minute, int second) override {
    if (refuse_) return false;
    timespec ts{};
    if (clock_gettime(CLOCK_REALTIME, &ts) != 0) return false;
    const auto t = real_clock::WithTime(ts.tv_sec, hour, minute, second);
    if (!t) return false;
    const timespec set{*t, 0};
    return clock_settime(CLOCK_REALTIME, &set) == 0;
  }

  void WaitTicks(int ticks) override {
    if (ticks <= 0) return;
    // An absolute deadline on the monotonic clock: a signal that interrupts the
    // sleep neither shortens nor stretches the wait, and a clock reset does not move it.
    timespec until{};
    clock_gettime(CLOCK_MONOTONIC, &until);
    const auto ns = static_cast<long long>(ticks * kTickSeconds * 1e9);
    until.tv_sec += static_cast<time_t>(ns / 1'000'000'000);
    until.tv_nsec += static_cast<long>(ns % 1'000'000'000);
    if (until.tv_nsec >= 1'000'000'000) {
      until.tv_sec += 1;
      until.tv_nsec -= 1'000'000'000;
    }
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
  }

 private:
  static DateTime Local(std::time_t seconds, int hundredths) {
    std::tm t{};
    localtime_r(&seconds, &t);
    return DateTime{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour,
                    t.tm_min,         t.tm_sec,     hundredths};
  }

  bool refuse_ = false;
};

}  // namespace

std::unique_ptr<Clock> MakeClock() {
  return std::make_unique<RealClock>();
}

}  // namespace karv
