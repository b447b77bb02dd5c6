/*
 * Turns a clip's float samples into 16-bit PCM as an audio sink pulls them. One count of
 * interleaved samples, set from the start time and moved on by each read, gives the position, the
 * end and the bytes left.
 */
#include "runtime/qt/clip_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace rehearse {

ClipReader::ClipReader(AudioClipPtr clip, double fromSeconds) : clip_(std::move(clip)) {
  // Counting whole frames before channels keeps the start on a first channel: 1.5 s at 44100 Hz in
  // stereo is frame 66150, sample 132300.
  std::size_t frame = std::size_t(std::max(0.0, fromSeconds) * clip_->frequency);
  sample_ = std::min(clip_->sampleCount(), frame * std::size_t(std::max(1, clip_->channels)));
  open(QIODevice::ReadOnly);
}

double ClipReader::position() const {
  int channels = std::max(1, clip_->channels);
  return clip_->frequency > 0 ? double(sample_ / channels) / clip_->frequency : 0;
}

bool ClipReader::atEnd() const { return sample_ >= clip_->sampleCount(); }

qint64 ClipReader::bytesAvailable() const {
  return qint64(clip_->sampleCount() - sample_) * 2 + QIODevice::bytesAvailable();
}

qint64 ClipReader::readData(char* data, qint64 maxSize) {
  std::size_t count = std::min(std::size_t(maxSize / 2), clip_->sampleCount() - sample_);
  auto* out = reinterpret_cast<std::int16_t*>(data);
  readInBlocks(*clip_, sample_, sample_ + count, 4096, [&out](std::span<const float> samples) {
    for (float sample : samples) *out++ = std::int16_t(std::lround(std::clamp(sample, -1.0f, 1.0f) * 32767));
  });
  sample_ += count;
  return qint64(count * 2);
}

}  // namespace rehearse
