#pragma once

#include <ctime>
#include <string>

namespace rehearse::service {

// Stored and shown times: UTC, to the second, in a form that sorts as text.
inline std::string utcTimestamp() {
  std::time_t now = std::time(nullptr);
  std::tm parts{};
  gmtime_r(&now, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
  return text;
}

}  // namespace rehearse::service
