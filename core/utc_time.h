#pragma once
// The current UTC time as text, for file names and log lines; and a UTC time shown in the
// phone's local time.
#include <cstdint>
#include <optional>
#include <string>

namespace rehearse {

// `format` as for strftime, e.g. "%Y%m%dT%H%M%SZ".
std::string utcTimeText(const char* format);

// "20260301T100000Z" (a report's id) or "2026-03-01 10:00:00" (the service's saved time, also
// without its seconds), both UTC, as seconds since 1970; nothing for any other text.
std::optional<std::int64_t> utcSecondsOf(const std::string& text);
// "2026-03-01 18:00": the instant in the local time `offsetSeconds` ahead of UTC.
std::string localTimeText(std::int64_t utcSeconds, int offsetSeconds);

}  // namespace rehearse
