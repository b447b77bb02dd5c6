// Times kept in UTC (report ids, the service's saved time) shown in the phone's local time.
#include "core/utc_time.h"

#include <gtest/gtest.h>

namespace rehearse {
namespace {

TEST(LocalTime, UtcTextsReadAndShownInTheLocalZone) {
  constexpr int hongKong = 8 * 3600, newYork = -5 * 3600, kathmandu = 5 * 3600 + 45 * 60;
  const struct {
    const char* utc;
    int offset;
    const char* shown;
  } cases[] = {
      {"20261224T235300Z", 0, "2026-12-24 23:53"},
      {"20261224T235300Z", hongKong, "2026-12-25 07:53"},  // the next day
      {"2026-12-24 23:53:00", hongKong, "2026-12-25 07:53"},
      {"2026-12-24 23:53", hongKong, "2026-12-25 07:53"},
      {"20260101T020000Z", newYork, "2025-12-31 21:00"},   // the year before
      {"20240229T221500Z", kathmandu, "2024-03-01 04:00"},  // a leap day, a zone off the hour
      {"19700101T000000Z", -3600, "1969-12-31 23:00"},
  };
  for (const auto& c : cases) {
    auto seconds = utcSecondsOf(c.utc);
    ASSERT_TRUE(seconds) << c.utc;
    EXPECT_EQ(localTimeText(*seconds, c.offset), c.shown) << c.utc << " " << c.offset;
  }
  EXPECT_EQ(utcSecondsOf("20260301T100000Z"), 1772359200);
}

TEST(LocalTime, OtherTextsAreNoTime) {
  for (const char* text : {"", "ex1_elementary", "20260230T100000Z", "20261324T000000Z",
                           "20261224T250000Z", "2026-12-24T23:53:00", "2026-12-24 23:53:00x",
                           "2026122XT235300Z", "2026-12-24 23:5x"})
    EXPECT_FALSE(utcSecondsOf(text)) << text;
}

}  // namespace
}  // namespace rehearse
