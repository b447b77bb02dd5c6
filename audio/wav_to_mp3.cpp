#include "audio/wav_to_mp3.h"

#include <array>
#include <span>

#include "audio/mp3_writer.h"
#include "audio/pcm16.h"
#include "audio/sav_wav.h"

namespace rehearse {
namespace {

// The 16-bit values of the clip, one second at a time, exactly as the WAV image would hold
// them.
void feedSeconds(const AudioClip& clip, Mp3Writer& writer) {
  const std::size_t second = std::size_t(clip.frequency) * std::size_t(clip.channels);
  std::vector<std::int16_t> pcm;
  readInBlocks(clip, 0, clip.frames() * std::size_t(clip.channels), second, [&](std::span<const float> chunk) {
    pcm.resize(chunk.size());
    for (std::size_t i = 0; i < chunk.size(); ++i) pcm[i] = toPcm16(chunk[i]);
    writer.write(pcm);
  });
}

}  // namespace

// Only the header's first bytes reach the debug log; the samples go to the encoder straight
// from the clip, so the image itself (twice the size of the recording in 16-bit values) is
// never built.
void WavToMp3::AnnounceWavImage(const AudioClip& clip) {
  std::array<std::uint8_t, SavWav::HEADER_SIZE> header{};
  SavWav::WriteHeader(header, clip);
}

std::unique_ptr<Mp3Writer> WavToMp3::OpenWriter(const AudioClip& clip, int bitRate, std::string* error) {
  auto writer = Mp3Writer::open({clip.channels, clip.frequency}, bitRate, clip.frames(), error);
  return writer;
}

std::optional<std::vector<std::uint8_t>> WavToMp3::ConvertWavToMp3(const AudioClip& clip, int bitRate,
                                                                   std::string* error) {
  auto writer = OpenWriter(clip, bitRate, error);
  if (!writer) return std::nullopt;
  AnnounceWavImage(clip);
  feedSeconds(clip, *writer);
  std::string failure;
  auto bytes = writer->finish(&failure);
  if (!failure.empty()) {
    if (error) *error = failure;
    return std::nullopt;
  }
  return bytes;
}

}  // namespace rehearse
