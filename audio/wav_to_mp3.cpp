#include "audio/wav_to_mp3.h"

#include <array>
#include <span>

#include "audio/mp3_writer.h"
#include "audio/pcm16.h"
#include "audio/sav_wav.h"

namespace rehearse {
namespace {

// The header of the WAV image that describes the clip. Only its first bytes reach the debug
// log; the samples go to the encoder straight from the clip, so the image itself (twice the
// size of the recording in 16-bit values) is never built.
void announceWavImage(const AudioClip& clip) {
  std::array<std::uint8_t, SavWav::HEADER_SIZE> header{};
  SavWav::WriteHeader(header, clip);
}

// The 16-bit values of the clip, one second at a time, exactly as the WAV image would hold
// them.
void feedSeconds(const AudioClip& clip, Mp3Writer& writer) {
  const std::span<const float> samples(clip.samples.data(), clip.frames() * clip.channels);
  const std::size_t second = std::size_t(clip.frequency) * clip.channels;
  std::vector<std::int16_t> pcm(std::min(second, samples.size()));
  for (std::size_t at = 0; at < samples.size(); at += second) {
    const auto chunk = samples.subspan(at, std::min(second, samples.size() - at));
    for (std::size_t i = 0; i < chunk.size(); ++i) pcm[i] = toPcm16(chunk[i]);
    writer.write(std::span<const std::int16_t>(pcm).first(chunk.size()));
  }
}

}  // namespace

std::optional<std::vector<std::uint8_t>> WavToMp3::ConvertWavToMp3(const AudioClip& clip, int bitRate,
                                                                   std::string* error) {
  auto writer = Mp3Writer::open({clip.channels, clip.frequency}, bitRate, clip.frames(), error);
  if (!writer) return std::nullopt;
  announceWavImage(clip);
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
