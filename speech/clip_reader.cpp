/*
 * Mixes interleaved float frames down to mono 16-bit chunks. Each next() call continues where the
 * last one stopped and advances by exactly the frames it returns, silent ones included.
 */
#include "speech/clip_reader.h"

#include <algorithm>
#include <cmath>

namespace rehearse {
namespace {
// The clip is read through a buffer of this many frames.
constexpr std::size_t kReadFrames = 4096;
}  // namespace

std::int16_t toPcm16(float sample) {
  // Rounding comes before the clamp: 1.2 gives 39320 and is held at 32767, while -1.0 gives
  // -32767.
  return std::int16_t(std::clamp(std::lround(double(sample) * 32767.0), -32768L, 32767L));
}

std::vector<std::int16_t> ClipReader::next(std::size_t maxFrames, std::size_t until) {
  std::vector<std::int16_t> out;
  if (done() || until <= position_) return out;
  const AudioClip& clip = *clip_;
  std::size_t count = std::min({maxFrames, clip.frames() - position_, until - position_});
  std::size_t channels = std::size_t(clip.channels);
  out.reserve(count);
  // With position_ 100, count 50 and silentFrom_ 120, frames 100 to 119 are read and the resize
  // below adds 30 zeros.
  const std::size_t heard = std::clamp(silentFrom_, position_, position_ + count);
  readInBlocks(clip, position_ * channels, heard * channels, kReadFrames * channels,
               [&](std::span<const float> samples) {
                 for (std::size_t f = 0; f + channels <= samples.size(); f += channels) {
                   float sum = 0;
                   for (std::size_t c = 0; c < channels; ++c) sum += samples[f + c];
                   out.push_back(toPcm16(sum / float(channels)));
                 }
               });
  out.resize(count, 0);
  position_ += count;
  return out;
}

}  // namespace rehearse
