#pragma once
// The decoding of MP3 bytes (a downloaded file, a saved recording) into an audio clip.
#include <cstdint>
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

// The stream's length in seconds without decoding it: from the encoder's info frame (exact,
// the decoder's delay and padding left out) or, without one, the size of the bytes over the
// first frame's bit rate. Nothing for bytes that hold no MPEG audio.
std::optional<double> mp3Length(std::span<const std::uint8_t> bytes);

// The same, as the shared clip that audio sources hold, named `name` (its URL or resource path).
AudioClipPtr decodeMp3Clip(std::span<const std::uint8_t> bytes, const std::string& name,
                           std::string* error = nullptr);

}  // namespace rehearse
