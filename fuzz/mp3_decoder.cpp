// The MP3 decoder over any bytes an audio request or a saved recording can hold: a clip or a
// reason, never a crash, and never a clip past the length limit or with a rate or channel
// count that an audio source cannot play.
#include <cstdint>
#include <span>
#include <string>

#include "audio/mp3_decoder.h"
#include "platform/limits.h"

namespace {
void check(bool condition) {
  if (!condition) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  auto clip = rehearse::decodeMp3(std::span<const std::uint8_t>(data, size), &error);
  if (!clip) {
    check(!error.empty());
    return 0;
  }
  check(clip->channels == 1 || clip->channels == 2);
  check(clip->frequency >= 8000 && clip->frequency <= 48000);
  check(clip->samples.size() % std::size_t(clip->channels) == 0);
  check(clip->length() <= rehearse::limits::clipSeconds + 1);
  return 0;
}
