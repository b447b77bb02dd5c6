// The lenient JSON reader over any reply text: parse, walk every value the way the flows read
// them (keys they ask for, elements by position, each value as text, integer and number) and
// write the tree back for the debug log. Nothing may throw or crash, and the walk must agree
// with itself: a value that exists has a text form that parses again.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace {

// Keys that the app's flows read from replies.
constexpr std::string_view flowKeys[] = {"status_message", "token",   "userid",  "username",
                                         "profilepic",     "modules", "baseURL", "Media_baseURL",
                                         "timeCode",       "pauseAt", "duration"};

void check(bool condition) {
  if (!condition) __builtin_trap();
}

void read(const rehearse::Json& value) {
  (void)value.string();
  (void)value.integer();
  (void)value.number();
  (void)value.isNumber();
  for (auto key : flowKeys) (void)value[key].string();
  (void)value[-1];
  (void)value[value.count()];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  rehearse::Json root = rehearse::Json::parse(text);
  std::string written = root.text();
  check(root.exists() == !written.empty());
  if (root.exists()) check(rehearse::Json::parse(written).exists());

  // Breadth first, so that a deeply nested reply is walked without deep recursion here.
  std::vector<rehearse::Json> pending{root};
  for (std::size_t next = 0; next < pending.size() && next < 4096; ++next) {
    rehearse::Json value = pending[next];
    read(value);
    for (std::size_t i = 0; i < value.count() && i < 64; ++i) pending.push_back(value[i]);
    for (auto key : flowKeys)
      if (value[key].exists()) pending.push_back(value[key]);
  }
  return 0;
}
