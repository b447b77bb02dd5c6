#include "audio/sav_wav.h"

#include <cassert>
#include <string_view>

#include "engine/log.h"

namespace rehearse {
namespace {

// Each field holds the low bytes of its value, little-endian, whatever the host's order.
class HeaderWriter {
 public:
  explicit HeaderWriter(std::span<std::uint8_t> out) : out_(out) {}

  void text(std::string_view fourCC) {
    for (char c : fourCC) out_[at_++] = static_cast<std::uint8_t>(c);
  }
  void u16(std::uint32_t value) { little(value, 2); }
  void u32(std::uint32_t value) { little(value, 4); }

 private:
  void little(std::uint32_t value, int width) {
    for (int i = 0; i < width; ++i) out_[at_++] = static_cast<std::uint8_t>(value >> (8 * i));
  }

  std::span<std::uint8_t> out_;
  std::size_t at_ = 0;
};

}  // namespace

void SavWav::WriteHeader(std::span<std::uint8_t> stream, const AudioClip& clip) {
  assert(stream.size() >= HEADER_SIZE);
  const auto channels = static_cast<std::uint32_t>(clip.channels);
  const auto rate = static_cast<std::uint32_t>(clip.frequency);
  const auto dataSize = static_cast<std::uint32_t>(clip.frames() * channels * 2);

  HeaderWriter header(stream.first(HEADER_SIZE));
  header.text("RIFF");
  header.u32(static_cast<std::uint32_t>(stream.size() - 8));
  header.text("WAVE");
  header.text("fmt ");
  header.u32(16);  // size of the format chunk
  header.u16(1);   // PCM
  header.u16(channels);
  header.u32(rate);
  header.u32(rate * channels * 2);  // bytes per second
  header.u16(channels * 2);         // bytes per sample frame
  header.u16(16);                   // bits per sample
  header.text("data");
  header.u32(dataSize);

  log::info(std::string_view(reinterpret_cast<const char*>(stream.data()), 4));
}

}  // namespace rehearse
