#include "speech/clip_reader.h"

#include <algorithm>
#include <cmath>

namespace rehearse {

std::int16_t toPcm16(float sample) {
  return std::int16_t(std::clamp(std::lround(double(sample) * 32767.0), -32768L, 32767L));
}

std::vector<std::int16_t> ClipReader::next(std::size_t maxFrames, std::size_t until) {
  std::vector<std::int16_t> out;
  if (done() || until <= position_) return out;
  const AudioClip& clip = *clip_;
  std::size_t count = std::min({maxFrames, clip.frames() - position_, until - position_});
  std::size_t channels = std::size_t(clip.channels);
  out.reserve(count);
  for (std::size_t f = position_; f < position_ + count; ++f) {
    if (f >= silentFrom_) {
      out.push_back(0);
      continue;
    }
    const float* frame = clip.samples.data() + f * channels;
    float sum = 0;
    for (std::size_t c = 0; c < channels; ++c) sum += frame[c];
    out.push_back(toPcm16(sum / float(channels)));
  }
  position_ += count;
  return out;
}

}  // namespace rehearse
