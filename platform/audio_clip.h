#pragma once
// An audio clip: interleaved float samples in -1..1 with a channel count and a sample rate.
// Shared between a microphone capture, an audio source, the MP3 codec and the speech
// recogniser, so it is held by shared_ptr and never copied on the way.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace rehearse {

struct AudioClip {
  std::string name;
  int channels = 1;
  int frequency = 44100;
  std::vector<float> samples;  // interleaved: frame f, channel c at samples[f * channels + c]

  std::size_t frames() const { return channels > 0 ? samples.size() / channels : 0; }
  double length() const { return frequency > 0 ? double(frames()) / frequency : 0.0; }
};

using AudioClipPtr = std::shared_ptr<AudioClip>;

}  // namespace rehearse
