#pragma once
// The encoding of a recorded clip to the bytes of an MP3 file.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio_clip.h"

namespace rehearse {

class Mp3Writer;

struct WavToMp3 {
  // The writer that the conversion feeds, set up for the clip's format; a recording encoded
  // while it is captured uses it too, so both give the same bytes. Null, with the reason,
  // when the encoder cannot take the clip.
  static std::unique_ptr<Mp3Writer> OpenWriter(const AudioClip& clip, int bitRate, std::string* error);
  // The conversion's header of the WAV image that describes the clip, whose first bytes reach
  // the debug log: once per encoding, when its samples are all known.
  static void AnnounceWavImage(const AudioClip& clip);

  // Constant bit rate `bitRate` kbps, the clip's channels and rate, no ID3 tag; the clip is
  // only read. A clip the encoder cannot take (more than 2 channels, a rate outside
  // 8000..48000 Hz) gives no bytes and the reason in `error`.
  static std::optional<std::vector<std::uint8_t>> ConvertWavToMp3(const AudioClip& clip, int bitRate,
                                                                  std::string* error = nullptr);
};

}  // namespace rehearse
