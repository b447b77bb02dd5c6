#pragma once
// Clips made up for the codec tests.
#include <cmath>
#include <numbers>

#include "platform/audio_clip.h"

namespace rehearse::test {

// A clip whose every channel holds a sine of its own frequency (interleaved), level 0.5.
inline AudioClip toneClip(double seconds, int rate = 44100, std::vector<double> hz = {440.0}) {
  AudioClip clip;
  clip.channels = static_cast<int>(hz.size());
  clip.frequency = rate;
  const auto frames = static_cast<std::size_t>(std::llround(seconds * rate));
  clip.samples.resize(frames * clip.channels);
  for (std::size_t f = 0; f < frames; ++f)
    for (int c = 0; c < clip.channels; ++c)
      clip.samples[f * clip.channels + c] =
          static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * hz[c] * double(f) / rate));
  return clip;
}

}  // namespace rehearse::test
