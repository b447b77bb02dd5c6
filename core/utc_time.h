#pragma once
// The current UTC time as text, for file names and log lines.
#include <string>

namespace rehearse {

// `format` as for strftime, e.g. "%Y%m%dT%H%M%SZ".
std::string utcTimeText(const char* format);

}  // namespace rehearse
