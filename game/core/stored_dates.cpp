/*
 * Converts moments and days to text and back. A moment becomes a decimal tick count with flag
 * bits, a day a local calendar reading. Both readers check the whole text, and whatever is a local
 * clock reading goes through LocalToTimeT, which turns it into a time_t or refuses it.
 */
#include "game/core/stored_dates.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <ctime>

namespace Tessel::Game::Common::StoredDates {
namespace {

using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;

// 0001-01-01 to 1970-01-01 in ticks.
constexpr std::int64_t kUnixEpochTicks = 621'355'968'000'000'000;
// 9999-12-31 23:59:59.9999999, the largest moment the form holds.
constexpr std::int64_t kMaxTicks = 3'155'378'975'999'999'999;
constexpr std::uint64_t kLocalFlag = std::uint64_t(1) << 63;
constexpr std::uint64_t kUtcFlag = std::uint64_t(1) << 62;
// kMaxTicks is below 2^62, so the ticks never reach the flag bits.
constexpr std::uint64_t kTicksMask = kUtcFlag - 1;

TimePoint FromUnixTicks(std::int64_t ticksSinceUnixEpoch) {
  return TimePoint(std::chrono::duration_cast<TimePoint::duration>(Ticks(ticksSinceUnixEpoch)));
}

std::optional<std::time_t> LocalToTimeT(std::tm tm) {
  // -1 lets mktime work out whether daylight saving applies on that date.
  tm.tm_isdst = -1;
  const std::tm wanted = tm;
  const std::time_t t = std::mktime(&tm);
  if (t == std::time_t(-1)) return std::nullopt;
  // mktime normalises 02/30 into March; such a date was never written by us.
  if (tm.tm_year != wanted.tm_year || tm.tm_mon != wanted.tm_mon || tm.tm_mday != wanted.tm_mday) return std::nullopt;
  return t;
}

}  // namespace

std::string ToMomentText(TimePoint moment) {
  // floor rounds down before 1970 too: -50 ns is tick -1, not 0.
  std::int64_t ticks = std::chrono::floor<Ticks>(moment.time_since_epoch()).count() + kUnixEpochTicks;
  if (ticks < 0) ticks = 0;
  if (ticks > kMaxTicks) ticks = kMaxTicks;
  // The Unix epoch, 621355968000000000 ticks, becomes -8602016068854775808.
  const auto raw = static_cast<std::int64_t>(static_cast<std::uint64_t>(ticks) | kLocalFlag);
  return std::to_string(raw);
}

std::optional<TimePoint> FromMomentText(std::string_view text) {
  std::int64_t raw = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, raw);
  // ptr must reach the end, so "12x" is refused, as is empty text.
  if (ec != std::errc() || ptr != end) return std::nullopt;
  const auto bits = static_cast<std::uint64_t>(raw);
  const auto ticks = static_cast<std::int64_t>(bits & kTicksMask);
  if (ticks > kMaxTicks) return std::nullopt;
  // Either flag means the ticks count in UTC, so no time zone is applied.
  if ((bits & kLocalFlag) != 0 || (bits & kUtcFlag) != 0) return FromUnixTicks(ticks - kUnixEpochTicks);
  // Unmarked: the ticks are a local clock reading.
  const std::int64_t secondsSinceYear1 = ticks / 10'000'000;
  const std::int64_t rest = ticks % 10'000'000;
  // 621355968000000000 unmarked ticks are 62135596800 s, giving 0 here: midnight of 1970-01-01 on
  // the local clock.
  const std::int64_t civilUnixSeconds = secondsSinceYear1 - kUnixEpochTicks / 10'000'000;
  std::time_t civil = static_cast<std::time_t>(civilUnixSeconds);
  std::tm tm{};
  // gmtime_r serves only to split the count into calendar fields; LocalToTimeT reads them as local
  // time.
  if (!gmtime_r(&civil, &tm)) return std::nullopt;
  const std::optional<std::time_t> local = LocalToTimeT(tm);
  if (!local) return std::nullopt;
  // time_t holds whole seconds, so the fraction is added back.
  return std::chrono::system_clock::from_time_t(*local) + std::chrono::duration_cast<TimePoint::duration>(Ticks(rest));
}

std::string ToDayText(TimePoint day) {
  const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(day));
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[80];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %02d:%02d:%02d", tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900,
                tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

std::optional<TimePoint> FromDayText(std::string_view text) {
  // Copy: sscanf needs a terminated string, and the value is short.
  if (text.size() > 40) return std::nullopt;
  const std::string s(text);
  int month = 0, dayOfMonth = 0, year = 0, hour = 0, minute = 0, second = 0, used = 0;
  // %n is not counted in the result, hence 6; used must equal the length, which refuses trailing
  // text.
  if (std::sscanf(s.c_str(), "%2d/%2d/%4d %2d:%2d:%2d%n", &month, &dayOfMonth, &year, &hour, &minute, &second, &used) !=
          6 ||
      used != static_cast<int>(s.size())) {
    return std::nullopt;
  }
  // 04/31 passes this test and is refused by LocalToTimeT.
  if (month < 1 || month > 12 || dayOfMonth < 1 || dayOfMonth > 31 || year < 1 || hour > 23 || minute > 59 ||
      second > 59 || hour < 0 || minute < 0 || second < 0) {
    return std::nullopt;
  }
  std::tm tm{};
  // tm_year counts from 1900 and tm_mon from 0: 03/05/2024 gives 124 and 2.
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = dayOfMonth;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  const std::optional<std::time_t> t = LocalToTimeT(tm);
  if (!t) return std::nullopt;
  return std::chrono::system_clock::from_time_t(*t);
}

TimePoint LocalMidnight(TimePoint moment) {
  const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(moment));
  std::tm tm{};
  localtime_r(&t, &tm);
  tm.tm_hour = 0;
  tm.tm_min = 0;
  tm.tm_sec = 0;
  // Falls back to the moment's own second when midnight cannot be converted.
  return std::chrono::system_clock::from_time_t(LocalToTimeT(tm).value_or(t));
}

}  // namespace Tessel::Game::Common::StoredDates
