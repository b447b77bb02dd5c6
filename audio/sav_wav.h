#pragma once
// The 44-byte header of a 16-bit PCM WAV file that describes an audio clip.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/audio_clip.h"

namespace rehearse {

struct SavWav {
  static constexpr std::size_t HEADER_SIZE = 44;

  // `stream` is the whole WAV image: HEADER_SIZE reserved bytes followed by the sample data.
  // The header's channel count, rate and data size come from the clip, its RIFF length from
  // the image's size, as a reader of the finished file would expect. Bytes beyond the header
  // are left alone. Logs the image's first four bytes, which lets a reader of the debug log
  // see that a header was written.
  static void WriteHeader(std::span<std::uint8_t> stream, const AudioClip& clip);
};

}  // namespace rehearse
