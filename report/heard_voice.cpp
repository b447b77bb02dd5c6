/*
 * Feeds a recording's samples through a VoiceTrack block by block while counting them, then hands
 * back the length, levels and pitches together.
 */
#include "report/heard_voice.h"

#include <algorithm>

namespace rehearse::report {

// At least one channel is kept, because frames() divides by it.
VoiceHearing::VoiceHearing(int frequency, int channels)
    : track_(frequency, channels), frequency_(frequency), channels_(std::size_t(std::max(1, channels))) {}

void VoiceHearing::feed(std::span<const float> samples) {
  track_.feed(samples);
  samples_ += samples.size();
}

HeardVoice VoiceHearing::heard() const {
  return {frequency_ > 0 ? double(frames()) / frequency_ : 0.0, track_.levels(), track_.pitches()};
}

HeardVoice hearClip(const AudioClip& clip) {
  VoiceHearing hearing(clip.frequency, clip.channels);
  constexpr std::size_t blockFrames = 1 << 16;
  // Positions here count samples, not frames, so the block size is a multiple of the channels and
  // no frame is split between blocks.
  readInBlocks(clip, 0, clip.frames() * std::size_t(std::max(1, clip.channels)),
               blockFrames * std::size_t(std::max(1, clip.channels)),
               [&hearing](std::span<const float> block) { hearing.feed(block); });
  return hearing.heard();
}

}  // namespace rehearse::report
