/*
 * Converts between UTC seconds and text, using the C library for the current time and chrono's
 * calendar types for given dates. No conversion here consults the device's time zone:
 * localTimeText relies on the offset its caller passes.
 */
#include "core/utc_time.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace rehearse {

std::string utcTimeText(const char* format) {
  std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  gmtime_r(&now, &tm);
  char text[64];
  // strftime returns 0 when the result does not fit in the buffer, which gives an empty string.
  std::size_t length = std::strftime(text, sizeof text, format, &tm);
  return std::string(text, length);
}

// A calendar date checked field by field, so "2026-02-30" is no time at all.
std::optional<std::int64_t> utcSecondsOf(const std::string& text) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  char tail = 0;
  int read = 0;
  if (text.size() == 16 && text[4] == '-')
    read = 1 + std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d%c", &y, &mo, &d, &h, &mi, &tail);
  else if (text.size() == 16)
    read = std::sscanf(text.c_str(), "%4d%2d%2dT%2d%2d%2dZ%c", &y, &mo, &d, &h, &mi, &s, &tail);
  else if (text.size() == 19)
    read = std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail);
  // Six means every field was read and nothing followed: the form without seconds has five fields
  // plus the added 1, and a trailing character caught by %c makes seven.
  if (read != 6) return std::nullopt;
  using namespace std::chrono;
  year_month_day date{year{y}, month{unsigned(mo)}, day{unsigned(d)}};
  if (!date.ok() || h > 23 || mi > 59 || s > 60 || h < 0 || mi < 0 || s < 0) return std::nullopt;
  return sys_days{date}.time_since_epoch().count() * 86400LL + h * 3600 + mi * 60 + s;
}

std::string localTimeText(std::int64_t utcSeconds, int offsetSeconds) {
  using namespace std::chrono;
  const std::int64_t local = utcSeconds + offsetSeconds;
  // Division rounds toward zero, so negative times are shifted to round down: -1 gives day -1 and
  // 86399 seconds, shown as 1969-12-31 23:59.
  const std::int64_t days = local >= 0 ? local / 86400 : (local - 86399) / 86400;
  const std::int64_t inDay = local - days * 86400;
  year_month_day date{sys_days{std::chrono::days{days}}};
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d", int(date.year()),
                unsigned(date.month()), unsigned(date.day()), int(inDay / 3600),
                int(inDay % 3600 / 60));
  return text;
}

}  // namespace rehearse
