#pragma once
// The encoding of a recorded clip to the bytes of an MP3 file.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio_clip.h"

namespace rehearse {

struct WavToMp3 {
  // Constant bit rate `bitRate` kbps, the clip's channels and rate, no ID3 tag; the clip is
  // only read. A clip the encoder cannot take (more than 2 channels, a rate outside
  // 8000..48000 Hz) gives no bytes and the reason in `error`.
  static std::optional<std::vector<std::uint8_t>> ConvertWavToMp3(const AudioClip& clip, int bitRate,
                                                                  std::string* error = nullptr);
};

}  // namespace rehearse
