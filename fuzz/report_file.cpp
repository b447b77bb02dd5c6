// A report file as the phone may find it (cut short, edited, from another version): reading
// it, showing its timeline and writing it back. Nothing may crash or hang, and a report that
// reads back must write out and read back the same.
#include <cstddef>
#include <cstdint>
#include <string>

#include "report/report_file.h"
#include "report/timeline_picture.h"

namespace {

void check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  auto report = rehearse::report::reportFromJson(text);
  if (!report) return 0;
  (void)rehearse::report::drawTimeline(*report, 220, 52);
  auto again = rehearse::report::reportFromJson(rehearse::report::toJson(*report));
  check(again && *again == *report);
  return 0;
}
