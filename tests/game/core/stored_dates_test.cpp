// The stored date forms: the 64-bit moment text and the day text, read back
// exactly and refused when garbled.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "game/core/stored_dates.h"

namespace {

using namespace std::chrono;
namespace StoredDates = Tessel::Game::Common::StoredDates;
using StoredDates::TimePoint;

// Builds a moment from UTC calendar parts, independent of the TZ setting, so expected values stay
// fixed when a test changes the zone.
TimePoint Utc(int y, unsigned m, unsigned d, int hh = 0, int mm = 0, int ss = 0) {
  return sys_days{year{y} / month{m} / day{d}} + hours{hh} + minutes{mm} + seconds{ss};
}

TEST(MomentText, KnownValueIsMarkedLocal) {
  // 2024-01-01 00:00:00 UTC is 638396640000000000 ticks; bit 63 makes it negative.
  EXPECT_EQ(StoredDates::ToMomentText(Utc(2024, 1, 1)), "-8584975396854775808");
  EXPECT_EQ(StoredDates::FromMomentText("-8584975396854775808"), Utc(2024, 1, 1));
}

// A tick is 100 nanoseconds, so 123457 microseconds are 1234570 whole ticks and survive exactly.
// The extra 50 nanoseconds are half a tick and must be cut off, not rounded up.
TEST(MomentText, RoundTripKeepsTicks) {
  const TimePoint t = Utc(2025, 6, 30, 23, 59, 58) + microseconds(123457);
  EXPECT_EQ(StoredDates::FromMomentText(StoredDates::ToMomentText(t)), t);
  const TimePoint finer = t + nanoseconds(50);  // below a tick: dropped
  EXPECT_EQ(StoredDates::FromMomentText(StoredDates::ToMomentText(finer)), t);
}

TEST(MomentText, ReadsAMomentMarkedUtc) {
  // Same moment with bit 62 (UTC) instead of bit 63.
  EXPECT_EQ(StoredDates::FromMomentText("5250082658427387904"), Utc(2024, 1, 1));
}

// The whole text must be one decimal number, so a leading space or trailing letter spoils it. The
// twenty nines do not fit in 64 bits; -1 fits but has every bit set, flags included, and gives no
// valid date.
class BadMomentText : public ::testing::TestWithParam<const char*> {};
TEST_P(BadMomentText, IsRefused) { EXPECT_EQ(StoredDates::FromMomentText(GetParam()), std::nullopt); }
INSTANTIATE_TEST_SUITE_P(Cases, BadMomentText,
                         ::testing::Values("", " ", "abc", "-8584975396854775808x", " -8584975396854775808",
                                           "99999999999999999999", "-1", "1.5", "0x10"));

// Day texts are local: pin the zone (Central European, with summer time).
class DayText : public ::testing::Test {
 protected:
  DayText() {
    // Copied into a string at once, because the setenv call below may invalidate the pointer from
    // getenv.
    if (const char* tz = std::getenv("TZ")) old_ = tz;
    ::setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    ::tzset();
  }
  ~DayText() override {
    if (old_) {
      ::setenv("TZ", old_->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }
  // Empty when TZ was not set at all, so the destructor can unset it again instead of leaving an
  // empty value.
  std::optional<std::string> old_;
};

struct DayCase {
  TimePoint moment;
  TimePoint midnight;  // local midnight of that day, in UTC
  const char* text;
};

TEST_F(DayText, MidnightTextAndBack) {
  // Local time is one hour ahead of UTC in winter, two in summer. So 23:30 UTC on 4 March is
  // already 00:30 on the 5th, while 21:59 UTC on 1 July is still 23:59 that day. The last moment
  // is itself a local midnight and must map to itself.
  const DayCase cases[] = {
      {Utc(2024, 3, 5, 12), Utc(2024, 3, 4, 23), "03/05/2024 00:00:00"},
      {Utc(2024, 3, 4, 23, 30), Utc(2024, 3, 4, 23), "03/05/2024 00:00:00"},
      {Utc(2024, 7, 1, 21, 59), Utc(2024, 6, 30, 22), "07/01/2024 00:00:00"},
      {Utc(2024, 12, 31, 23, 0), Utc(2024, 12, 31, 23), "01/01/2025 00:00:00"},
  };
  for (const DayCase& c : cases) {
    const TimePoint midnight = StoredDates::LocalMidnight(c.moment);
    EXPECT_EQ(midnight, c.midnight) << c.text;
    EXPECT_EQ(StoredDates::ToDayText(midnight), c.text);
    EXPECT_EQ(StoredDates::FromDayText(c.text), c.midnight) << c.text;
  }
}

TEST_F(DayText, ReadsTimeOfDayToo) {
  // In March, 13:45:10 local is 12:45:10 UTC.
  EXPECT_EQ(StoredDates::FromDayText("03/05/2024 13:45:10"), Utc(2024, 3, 5, 12, 45, 10));
}

TEST_F(DayText, GarbledTextIsRefused) {
  // The month comes first, so 13 is out of range there; impossible days, hour 24 and incomplete
  // times are refused rather than adjusted.
  for (const char* bad : {"", "yesterday", "2024-03-05", "03/05/2024", "13/05/2024 00:00:00", "02/30/2024 00:00:00",
                          "03/05/2024 24:00:00", "03/05/2024 00:00:00 extra", "03/05/2024 00:00"}) {
    EXPECT_EQ(StoredDates::FromDayText(bad), std::nullopt) << bad;
  }
}

}  // namespace
