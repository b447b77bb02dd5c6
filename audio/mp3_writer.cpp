#include "audio/mp3_writer.h"

#include <lame/lame.h>

#include <algorithm>
#include <cstddef>

namespace rehearse {

struct Mp3Writer::Lame {
  lame_t flags = lame_init();
  ~Lame() {
    if (flags) lame_close(flags);
  }
};

namespace {

constexpr int minRate = 8000;
constexpr int maxRate = 48000;

bool fail(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return false;
}

std::nullptr_t refuse(std::string* error, std::string text) {
  fail(error, std::move(text));
  return nullptr;
}

bool acceptable(PcmFormat format, std::string* error) {
  if (format.channels < 1 || format.channels > 2)
    return fail(error, "MP3 encoding takes 1 or 2 channels, not " + std::to_string(format.channels));
  if (format.sampleRate < minRate || format.sampleRate > maxRate)
    return fail(error, "MP3 encoding takes 8000 to 48000 Hz, not " + std::to_string(format.sampleRate) +
                           " Hz");
  return true;
}

// LAME's own bound for the output of one encode call.
std::size_t worstCaseBytes(std::size_t frames) { return frames * 5 / 4 + 7200; }

}  // namespace

std::unique_ptr<Mp3Writer> Mp3Writer::open(PcmFormat format, int bitRate, std::size_t expectedFrames,
                                           std::string* error) {
  if (!acceptable(format, error)) return nullptr;
  auto lame = std::make_unique<Lame>();
  if (!lame->flags) return refuse(error, "MP3 encoder could not be created");
  lame_set_in_samplerate(lame->flags, format.sampleRate);
  lame_set_num_channels(lame->flags, format.channels);
  lame_set_brate(lame->flags, bitRate);
  // The recording file is MPEG audio frames only; a tag would be noise to the upload.
  lame_set_write_id3tag_automatic(lame->flags, 0);
  if (lame_init_params(lame->flags) < 0)
    return refuse(error, "MP3 encoder refused " + std::to_string(bitRate) + " kbps at " +
                             std::to_string(format.sampleRate) + " Hz");
  const double seconds = double(expectedFrames) / format.sampleRate;
  const auto expectedBytes = static_cast<std::size_t>(seconds * bitRate * 125) + 16 * 1024;
  return std::unique_ptr<Mp3Writer>(new Mp3Writer(std::move(lame), format, expectedBytes));
}

Mp3Writer::Mp3Writer(std::unique_ptr<Lame> lame, PcmFormat format, std::size_t expectedBytes)
    : lame_(std::move(lame)),
      format_(format),
      secondSamples_(std::size_t(format.sampleRate) * format.channels),
      scratch_(worstCaseBytes(format.sampleRate)) {
  pending_.reserve(secondSamples_);
  output_.reserve(expectedBytes);
}

Mp3Writer::~Mp3Writer() = default;

void Mp3Writer::write(std::span<const std::int16_t> samples) {
  while (!samples.empty()) {
    // Whole seconds go to LAME straight from the caller's samples, without a copy.
    if (pending_.empty() && samples.size() >= secondSamples_) {
      encode(samples.first(secondSamples_));
      samples = samples.subspan(secondSamples_);
      continue;
    }
    const auto take = std::min(secondSamples_ - pending_.size(), samples.size());
    pending_.insert(pending_.end(), samples.begin(), samples.begin() + take);
    samples = samples.subspan(take);
    if (pending_.size() == secondSamples_) {
      encode(pending_);
      pending_.clear();
    }
  }
}

void Mp3Writer::encode(std::span<const std::int16_t> second) {
  if (second.empty() || failed_) return;
  const int frames = static_cast<int>(second.size() / format_.channels);
  const int room = static_cast<int>(scratch_.size());
  // The interleaved entry point always steps over two channels, so mono goes through the
  // planar one, which reads only the left buffer for one channel. Neither writes its input;
  // the interleaved one merely lacks the const.
  const int encoded =
      format_.channels == 2
          ? lame_encode_buffer_interleaved(lame_->flags, const_cast<short*>(second.data()), frames,
                                           scratch_.data(), room)
          : lame_encode_buffer(lame_->flags, second.data(), second.data(), frames, scratch_.data(), room);
  append(encoded);
}

void Mp3Writer::append(int encodedBytes) {
  if (encodedBytes < 0) {
    failed_ = true;
    return;
  }
  output_.insert(output_.end(), scratch_.begin(), scratch_.begin() + encodedBytes);
}

std::vector<std::uint8_t> Mp3Writer::finish(std::string* error) {
  encode(pending_);
  pending_.clear();
  append(lame_encode_flush(lame_->flags, scratch_.data(), static_cast<int>(scratch_.size())));
  if (failed_) {
    fail(error, "MP3 encoder failed");
    return {};
  }
  // LAME wrote a zero-filled frame first as room for this tag; it can only be filled once the
  // stream's length is known.
  const std::size_t tagSize = lame_get_lametag_frame(lame_->flags, scratch_.data(), scratch_.size());
  if (tagSize > 0 && tagSize <= output_.size())
    std::copy_n(scratch_.begin(), tagSize, output_.begin());
  return std::move(output_);
}

}  // namespace rehearse
