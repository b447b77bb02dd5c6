#pragma once
// An audio clip: interleaved float samples in -1..1 with a channel count and a sample rate.
// Shared between a microphone capture, an audio source, the MP3 codec and the speech
// recogniser, so it is held by shared_ptr and never copied on the way.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cmath>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace rehearse {

// A microphone capture's samples as the device gives them, 16-bit, behind a length fixed when
// the capture starts. Memory is taken a block at a time as the capture first writes into it,
// so a practice planned for an hour holds only what it has heard, at half the size of floats;
// a block never written reads as silence. Read as floats, a value v is v / 32768, the
// microphones' own conversion, so a clip reads exactly as the float capture it replaces.
class CapturedSamples {
 public:
  static constexpr std::size_t kBlock = std::size_t(1) << 16;

  explicit CapturedSamples(std::size_t size) : size_(size), blocks_((size + kBlock - 1) / kBlock) {}

  std::size_t size() const { return size_; }
  std::int16_t at(std::size_t i) const {
    const auto& block = blocks_[i / kBlock];
    return block.empty() ? 0 : block[i % kBlock];
  }
  void set(std::size_t i, std::int16_t value) {
    auto& block = blocks_[i / kBlock];
    if (block.empty()) block.resize(kBlock);
    block[i % kBlock] = value;
  }
  // The capture ended early and the clip keeps only what it heard.
  void truncate(std::size_t size) {
    if (size >= size_) return;
    size_ = size;
    blocks_.resize((size + kBlock - 1) / kBlock);
  }
  // Samples [from, from + out.size()) as floats; `from` and the count within size().
  void read(std::size_t from, std::span<float> out) const {
    for (std::size_t done = 0; done < out.size();) {
      const std::size_t at = from + done;
      const std::size_t n = std::min(out.size() - done, kBlock - at % kBlock);
      const auto& block = blocks_[at / kBlock];
      auto to = out.subspan(done, n);
      if (block.empty())
        std::fill(to.begin(), to.end(), 0.0f);
      else
        for (std::size_t i = 0; i < n; ++i) to[i] = float(block[at % kBlock + i]) / 32768.0f;
      done += n;
    }
  }
  // Bytes held, for whoever measures.
  std::size_t heldBytes() const {
    std::size_t n = 0;
    for (const auto& block : blocks_) n += block.size() * sizeof(std::int16_t);
    return n;
  }

 private:
  std::size_t size_;
  std::vector<std::vector<std::int16_t>> blocks_;
};

// The microphones' conversion of a float sample to the 16-bit value they store.
inline std::int16_t capturedValue(float sample) {
  if (std::isnan(sample)) return 0;
  const float scaled = std::clamp(sample, -1.0f, 1.0f) * 32768.0f;
  return std::int16_t(std::clamp(std::lround(scaled), -32768L, 32767L));
}

struct AudioClip {
  std::string name;
  int channels = 1;
  int frequency = 44100;
  std::vector<float> samples;  // interleaved: frame f, channel c at samples[f * channels + c]
  // A microphone capture's samples, in place of `samples` (which it leaves empty).
  std::optional<CapturedSamples> captured = std::nullopt;

  std::size_t sampleCount() const { return captured ? captured->size() : samples.size(); }
  std::size_t frames() const { return channels > 0 ? sampleCount() / std::size_t(channels) : 0; }
  double length() const { return frequency > 0 ? double(frames()) / frequency : 0.0; }
  // Only the first `frames` frames stay.
  void keepFrames(std::size_t frames) {
    if (frames >= this->frames()) return;
    const std::size_t count = frames * std::size_t(channels);
    if (captured)
      captured->truncate(count);
    else
      samples.resize(count);
  }
  // Samples [from, from + out.size()) as floats, whichever way the clip holds them; `from` and
  // the count within sampleCount().
  void read(std::size_t from, std::span<float> out) const {
    if (captured)
      captured->read(from, out);
    else
      std::copy_n(samples.begin() + std::ptrdiff_t(from), out.size(), out.begin());
  }
};

using AudioClipPtr = std::shared_ptr<AudioClip>;

// A clip's samples [from, to) handed to `use` in blocks of at most `block` samples, read
// through one buffer, so that going through a long clip never holds it twice.
template <class Use>
void readInBlocks(const AudioClip& clip, std::size_t from, std::size_t to, std::size_t block, Use&& use) {
  to = std::min(to, clip.sampleCount());
  if (from >= to || block == 0) return;
  std::vector<float> buffer(std::min(block, to - from));
  for (std::size_t at = from; at < to; at += buffer.size()) {
    const std::span<float> part = std::span<float>(buffer).first(std::min(buffer.size(), to - at));
    clip.read(at, part);
    use(std::span<const float>(part));
  }
}

}  // namespace rehearse
