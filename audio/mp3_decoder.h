#pragma once
// The decoding of MP3 bytes (a downloaded file, a saved recording) into an audio clip.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "platform/audio_clip.h"

namespace rehearse {

// Float samples at the stream's own rate and channel count. When the stream carries an
// encoder's info frame, the decoder's delay and padding are trimmed, so the clip has exactly
// the encoded length. Bytes that hold no MPEG audio, or whose format changes midway, give
// nothing and the reason in `error`; so does a stream longer than limits::clipSeconds, refused
// on its declared length before the samples take memory, or while decoding when it declares
// none or a wrong one.
std::optional<AudioClip> decodeMp3(std::span<const std::uint8_t> bytes, std::string* error = nullptr);

// The same a block at a time, for a reader that keeps what it works out rather than the
// samples: `take` gets each block of interleaved samples with the stream's format, and the
// format is returned at the end. What is refused is refused as by decodeMp3, though blocks
// before a fault further in have been taken by then.
struct Mp3Format {
  int frequency = 0;
  int channels = 0;
  std::size_t declaredFrames = 0;  // 0 when the stream does not say
};
using Mp3Blocks = std::function<void(const Mp3Format&, std::span<const float>)>;
std::optional<Mp3Format> decodeMp3Blocks(std::span<const std::uint8_t> bytes, const Mp3Blocks& take,
                                         std::string* error = nullptr);

// The stream's length in seconds without decoding it: from the encoder's info frame (exact,
// the decoder's delay and padding left out) or, without one, the size of the bytes over the
// first frame's bit rate. Nothing for bytes that hold no MPEG audio.
std::optional<double> mp3Length(std::span<const std::uint8_t> bytes);

// The same, as the shared clip that audio sources hold, named `name` (its URL or resource path).
AudioClipPtr decodeMp3Clip(std::span<const std::uint8_t> bytes, const std::string& name,
                           std::string* error = nullptr);

}  // namespace rehearse
