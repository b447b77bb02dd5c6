#pragma once
// An audio clip: interleaved float samples in -1..1 with a channel count and a sample rate.
// Shared between a microphone capture, an audio source, the MP3 codec and the speech
// recogniser, so it is held by shared_ptr and never copied on the way.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cmath>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/scratch_file.h"

namespace rehearse {

// Where a capture's older blocks go: a folder for scratch files (none: all stay in memory),
// how many of the newest blocks stay in memory (those the encoder, the transcription and the
// report's voice read as the capture runs), and who hears, once, that the folder failed.
struct CaptureScratch {
  std::filesystem::path folder;
  std::size_t window = 16;
  std::function<void(const std::string&)> problem;
};

// A microphone capture's samples as the device gives them, 16-bit, behind a length fixed when
// the capture starts. Memory is taken a block at a time as the capture first writes into it,
// so a practice planned for an hour holds only what it has heard, at half the size of floats;
// a block never written reads as silence. Read as floats, a value v is v / 32768, the
// microphones' own conversion, so a clip reads exactly as the float capture it replaces.
// Only the newest blocks stay in memory: an older one is moved to a scratch file and read
// back by position, byte for byte, so a long capture holds a bounded amount whatever its
// length. When the file cannot be made or written, the blocks stay in memory, as before.
// Reads and writes may come from different threads (an audio sink may pull on its own).
class CapturedSamples {
 public:
  static constexpr std::size_t kBlock = std::size_t(1) << 16;

  explicit CapturedSamples(std::size_t size, CaptureScratch scratch = {})
      : size_(size), blocks_((size + kBlock - 1) / kBlock), scratch_(std::move(scratch)) {
    scratch_.window = std::max<std::size_t>(scratch_.window, 1);
  }
  // A copy holds all its samples in memory, read back from the file where they were moved.
  CapturedSamples(const CapturedSamples& other) {
    std::lock_guard lock(other.mutex_);
    size_ = other.size_;
    blocks_.resize(other.blocks_.size());
    for (std::size_t b = 0; b < blocks_.size(); ++b) {
      const Block& from = other.blocks_[b];
      if (!from.samples.empty()) {
        blocks_[b].samples = from.samples;
      } else if (from.inFile) {
        blocks_[b].samples.resize(kBlock);
        if (!other.file_->read(std::uint64_t(b) * kBlockBytes, std::as_writable_bytes(std::span(blocks_[b].samples))))
          other.tell("a moved block of the capture could not be read back");
      }
    }
  }
  CapturedSamples(CapturedSamples&& other) noexcept {
    std::lock_guard lock(other.mutex_);
    take(other);
  }
  CapturedSamples& operator=(CapturedSamples other) noexcept {
    std::lock_guard lock(mutex_);
    take(other);
    return *this;
  }

  std::size_t size() const {
    std::lock_guard lock(mutex_);
    return size_;
  }
  std::int16_t at(std::size_t i) const {
    float value = 0;
    read(i, std::span(&value, 1));
    return std::int16_t(std::lround(value * 32768.0f));
  }
  void set(std::size_t i, std::int16_t value) { write(i, std::span(&value, 1)); }
  // Samples [from, from + values.size()), within size(). Silence written where nothing was
  // takes no memory: it reads the same.
  void write(std::size_t from, std::span<const std::int16_t> values) {
    std::lock_guard lock(mutex_);
    for (std::size_t done = 0; done < values.size();) {
      const std::size_t at = from + done;
      const std::size_t n = std::min(values.size() - done, kBlock - at % kBlock);
      const auto part = values.subspan(done, n);
      done += n;
      Block& block = blocks_[at / kBlock];
      if (block.samples.empty()) {
        if (!block.inFile && std::all_of(part.begin(), part.end(), [](std::int16_t v) { return v == 0; }))
          continue;
        bringIn(at / kBlock);
      }
      std::copy(part.begin(), part.end(), block.samples.begin() + std::ptrdiff_t(at % kBlock));
    }
  }
  // The capture ended early and the clip keeps only what it heard.
  void truncate(std::size_t size) {
    std::lock_guard lock(mutex_);
    if (size >= size_) return;
    size_ = size;
    const std::size_t kept = (size + kBlock - 1) / kBlock;
    blocks_.resize(kept);
    std::erase_if(resident_, [kept](std::size_t b) { return b >= kept; });
    if (file_) file_->truncate(std::uint64_t(kept) * kBlockBytes);
  }
  // Samples [from, from + out.size()) as floats; `from` and the count within size().
  void read(std::size_t from, std::span<float> out) const {
    std::lock_guard lock(mutex_);
    std::array<std::int16_t, 4096> back;
    for (std::size_t done = 0; done < out.size();) {
      const std::size_t at = from + done;
      const std::size_t n = std::min({out.size() - done, kBlock - at % kBlock, back.size()});
      const Block& block = blocks_[at / kBlock];
      auto to = out.subspan(done, n);
      done += n;
      const std::int16_t* values = nullptr;
      if (!block.samples.empty())
        values = block.samples.data() + at % kBlock;
      else if (block.inFile && readBack(at, std::span(back).first(n)))
        values = back.data();
      if (!values)
        std::fill(to.begin(), to.end(), 0.0f);
      else
        for (std::size_t i = 0; i < n; ++i) to[i] = float(values[i]) / 32768.0f;
    }
  }
  // Bytes held in memory, and bytes moved to the scratch file, for whoever measures.
  std::size_t heldBytes() const {
    std::lock_guard lock(mutex_);
    std::size_t n = 0;
    for (const auto& block : blocks_) n += block.samples.capacity() * sizeof(std::int16_t);
    return n;
  }
  std::size_t movedBytes() const {
    std::lock_guard lock(mutex_);
    std::size_t n = 0;
    for (const auto& block : blocks_) n += block.samples.empty() && block.inFile ? kBlockBytes : 0;
    return n;
  }

 private:
  static constexpr std::size_t kBlockBytes = kBlock * sizeof(std::int16_t);
  struct Block {
    std::vector<std::int16_t> samples;  // empty when never written or moved to the file
    bool inFile = false;                // the file holds the block as last moved out
  };

  // Block b is about to be written: in memory again (from the file, when it was moved out),
  // the newest, with the oldest beyond the window moved out.
  void bringIn(std::size_t b) {
    Block& block = blocks_[b];
    block.samples.resize(kBlock);
    if (block.inFile && !file_->read(std::uint64_t(b) * kBlockBytes, std::as_writable_bytes(std::span(block.samples))))
      tell("a moved block of the capture could not be read back");
    if (!spilling()) return;
    resident_.push_back(b);
    while (resident_.size() > scratch_.window && spilling()) {
      Block& old = blocks_[resident_.front()];
      if (!moveOut(resident_.front(), old)) return;
      // A fresh vector, so that the memory goes (assigning {} would keep it).
      old.samples = std::vector<std::int16_t>();
      old.inFile = true;
      resident_.pop_front();
    }
  }
  void take(CapturedSamples& other) noexcept {
    size_ = other.size_;
    blocks_ = std::move(other.blocks_);
    scratch_ = std::move(other.scratch_);
    resident_ = std::move(other.resident_);
    file_ = std::move(other.file_);
    failed_ = other.failed_;
    told_ = other.told_;
    other.size_ = 0;
    other.blocks_.clear();
    other.resident_.clear();
  }
  bool spilling() const { return !scratch_.folder.empty() && !failed_; }
  bool moveOut(std::size_t b, const Block& block) {
    if (!file_) {
      std::string problem;
      file_ = ScratchFile::create(scratch_.folder, problem);
      if (!file_) return fail(problem + "; the capture stays in memory");
    }
    if (!file_->write(std::uint64_t(b) * kBlockBytes, std::as_bytes(std::span(block.samples))))
      return fail("the scratch file of the capture cannot be written (a full disk?); the capture stays in memory");
    return true;
  }
  bool fail(const std::string& problem) {
    failed_ = true;
    resident_.clear();
    tell(problem);
    return false;
  }
  bool readBack(std::size_t at, std::span<std::int16_t> into) const {
    if (file_->read(std::uint64_t(at) * sizeof(std::int16_t), std::as_writable_bytes(into))) return true;
    tell("a moved block of the capture could not be read back");
    return false;
  }
  void tell(const std::string& problem) const {
    if (told_ || !scratch_.problem) return;
    told_ = true;
    scratch_.problem(problem);
  }

  mutable std::mutex mutex_;
  std::size_t size_ = 0;
  std::vector<Block> blocks_;
  CaptureScratch scratch_;
  std::deque<std::size_t> resident_;  // blocks in memory, in the order they came in
  std::unique_ptr<ScratchFile> file_;
  bool failed_ = false;
  mutable bool told_ = false;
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
