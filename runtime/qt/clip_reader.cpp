#include "runtime/qt/clip_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace rehearse {

ClipReader::ClipReader(AudioClipPtr clip, double fromSeconds) : clip_(std::move(clip)) {
  std::size_t frame = std::size_t(std::max(0.0, fromSeconds) * clip_->frequency);
  sample_ = std::min(clip_->samples.size(), frame * std::size_t(std::max(1, clip_->channels)));
  open(QIODevice::ReadOnly);
}

double ClipReader::position() const {
  int channels = std::max(1, clip_->channels);
  return clip_->frequency > 0 ? double(sample_ / channels) / clip_->frequency : 0;
}

bool ClipReader::atEnd() const { return sample_ >= clip_->samples.size(); }

qint64 ClipReader::bytesAvailable() const {
  return qint64(clip_->samples.size() - sample_) * 2 + QIODevice::bytesAvailable();
}

qint64 ClipReader::readData(char* data, qint64 maxSize) {
  std::size_t count = std::min(std::size_t(maxSize / 2), clip_->samples.size() - sample_);
  auto* out = reinterpret_cast<std::int16_t*>(data);
  for (std::size_t i = 0; i < count; ++i) {
    float s = std::clamp(clip_->samples[sample_ + i], -1.0f, 1.0f);
    out[i] = std::int16_t(std::lround(s * 32767));
  }
  sample_ += count;
  return qint64(count * 2);
}

}  // namespace rehearse
