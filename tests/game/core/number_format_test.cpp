/*
 * Checks that FormatN0 puts commas between groups of three digits and keeps the minus sign apart
 * from them, down to LLONG_MIN, whose magnitude does not fit in a long long.
 */
#include <gtest/gtest.h>

#include <climits>

#include "game/core/number_format.h"

namespace {

TEST(NumberFormat, GroupsThousandsWithCommas) {
  struct Case {
    long long value;
    const char* text;
  };
  const Case cases[] = {
      {0, "0"},
      {7, "7"},
      {999, "999"},
      {1000, "1,000"},
      {12345, "12,345"},
      {100000, "100,000"},
      {1234567, "1,234,567"},
      {2147483647, "2,147,483,647"},
      {-999, "-999"},
      {-1000, "-1,000"},
      {-4500, "-4,500"},
      {LLONG_MIN, "-9,223,372,036,854,775,808"},
  };
  for (const Case& c : cases) EXPECT_EQ(Tessel::Core::FormatN0(c.value), c.text) << c.value;
}

}  // namespace
