#pragma once
// Reads a clip the way the recogniser wants it: from the beginning, mono, 16-bit (samples
// scaled by 32767), a chunk at a time, so that the UI thread copies a bounded amount per
// frame and the worker never touches the clip itself.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/audio_clip.h"

namespace rehearse {

class ClipReader {
 public:
  explicit ClipReader(AudioClipPtr clip) : clip_(std::move(clip)) {}

  bool done() const { return !clip_ || position_ >= clip_->frames(); }
  std::size_t position() const { return position_; }
  // The next frames, at most maxFrames and none from `until` on; channels are averaged.
  std::vector<std::int16_t> next(std::size_t maxFrames, std::size_t until = SIZE_MAX);
  // From this frame on the clip reads as silence, whatever is written there later: what a
  // save of a capture that is still running holds.
  void silenceFrom(std::size_t frame) { silentFrom_ = frame; }

 private:
  AudioClipPtr clip_;
  std::size_t position_ = 0;
  std::size_t silentFrom_ = SIZE_MAX;
};

// One sample of the clip as 16-bit PCM: scaled by 32767, rounded, held inside the range
// (a clip may overshoot 1.0 slightly after gain or decoding).
std::int16_t toPcm16(float sample);

}  // namespace rehearse
