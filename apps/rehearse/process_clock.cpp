#include "apps/rehearse/process_clock.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

#ifdef __linux__
#include <time.h>
#include <unistd.h>
#endif

namespace rehearse {

namespace {
// The process start in seconds of the boot clock, or a negative value when unknown.
double kernelStartTime() {
#ifdef __linux__
  std::ifstream stat("/proc/self/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), {});
  // Field 22 (starttime); the command name in field 2 may hold blanks, so count from the ')'.
  auto close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  for (int i = 3; i <= 22 && fields >> field; ++i)
    if (i == 22) return double(std::stoull(field)) / double(sysconf(_SC_CLK_TCK));
#endif
  return -1;
}

double bootClock() {
#ifdef __linux__
  timespec ts{};
  clock_gettime(CLOCK_BOOTTIME, &ts);
  return double(ts.tv_sec) + ts.tv_nsec / 1e9;
#else
  return 0;
#endif
}
}  // namespace

double secondsSinceProcessStart() {
  static const double start = kernelStartTime();
  static const auto first = std::chrono::steady_clock::now();
  if (start >= 0) return bootClock() - start;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - first).count();
}

}  // namespace rehearse
