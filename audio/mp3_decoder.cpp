#include "audio/mp3_decoder.h"

#include <mpg123.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "platform/limits.h"

namespace rehearse {
namespace {

struct HandleDeleter {
  void operator()(mpg123_handle* handle) const {
    mpg123_close(handle);
    mpg123_delete(handle);
  }
};
using Handle = std::unique_ptr<mpg123_handle, HandleDeleter>;

std::nullopt_t fail(std::string* error, std::string text) {
  if (error) *error = "MP3 decoding: " + std::move(text);
  return std::nullopt;
}

Handle noHandle(std::string* error, std::string text) {
  fail(error, std::move(text));
  return nullptr;
}

// Float output at every rate the library knows, so the clip needs no conversion of its own.
Handle openFeed(std::string* error) {
  static const int initialised = mpg123_init();
  if (initialised != MPG123_OK) return noHandle(error, mpg123_plain_strerror(initialised));
  int code = MPG123_OK;
  Handle handle(mpg123_new(nullptr, &code));
  if (!handle) return noHandle(error, mpg123_plain_strerror(code));
  // The library's own complaints go to this function's error text, not to standard error.
  mpg123_param(handle.get(), MPG123_ADD_FLAGS, MPG123_QUIET, 0);
  mpg123_format_none(handle.get());
  const long* rates = nullptr;
  std::size_t count = 0;
  mpg123_rates(&rates, &count);
  for (std::size_t i = 0; i < count; ++i)
    mpg123_format(handle.get(), rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
  if (mpg123_open_feed(handle.get()) != MPG123_OK) return noHandle(error, mpg123_strerror(handle.get()));
  return handle;
}

std::size_t longestClipFrames(long rate) { return std::size_t(limits::clipSeconds * double(rate)); }

std::string inMinutes(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f minutes", seconds / 60);
  return text;
}

const std::string allowed = "the " + std::to_string(long(limits::clipSeconds / 60)) + " minutes allowed";

// Takes the stream's format when it first appears; a later, different one cannot go into one
// clip. A stream that declares more than the longest clip is refused before its samples take
// any memory; the length comes from the encoder's info frame or, without one, from the size
// of the bytes.
bool takeFormat(mpg123_handle* handle, Mp3Format& format, bool& known, std::string* error) {
  long rate = 0;
  int channels = 0;
  int encoding = 0;
  mpg123_getformat(handle, &rate, &channels, &encoding);
  if (known && (rate != format.frequency || channels != format.channels)) {
    fail(error, "the stream changes its format midway");
    return false;
  }
  known = true;
  format.frequency = static_cast<int>(rate);
  format.channels = channels;
  if (const off_t length = mpg123_length(handle); length > 0) {
    if (std::size_t(length) > longestClipFrames(rate)) {
      fail(error, "the stream declares " + inMinutes(double(length) / double(rate)) + ", more than " + allowed);
      return false;
    }
    format.declaredFrames = std::size_t(length);
  }
  return true;
}

}  // namespace

std::optional<Mp3Format> decodeMp3Blocks(std::span<const std::uint8_t> bytes, const Mp3Blocks& take,
                                         std::string* error) {
  Handle handle = openFeed(error);
  if (!handle) return std::nullopt;
  // Knowing the total lets the library estimate the length of a stream without an info frame.
  mpg123_set_filesize(handle.get(), off_t(bytes.size()));
  if (mpg123_feed(handle.get(), bytes.data(), bytes.size()) != MPG123_OK)
    return fail(error, mpg123_strerror(handle.get()));

  Mp3Format format;
  bool formatKnown = false;
  std::size_t samples = 0;
  std::vector<float> block(16 * 1024);
  for (;;) {
    std::size_t done = 0;
    const int code = mpg123_read(handle.get(), block.data(), block.size() * sizeof(float), &done);
    const std::size_t count = done / sizeof(float);
    samples += count;
    if (count > 0 && formatKnown) take(format, std::span<const float>(block).first(count));
    // A declared length can lie; the samples themselves cannot.
    if (formatKnown && samples / std::size_t(format.channels) > longestClipFrames(format.frequency))
      return fail(error, "the stream is longer than " + allowed);
    if (code == MPG123_NEW_FORMAT) {
      if (!takeFormat(handle.get(), format, formatKnown, error)) return std::nullopt;
    } else if (code == MPG123_NEED_MORE || code == MPG123_DONE) {
      break;  // all bytes were fed at once, so needing more is the end of the stream
    } else if (code != MPG123_OK) {
      return fail(error, mpg123_strerror(handle.get()));
    }
  }
  if (!formatKnown || samples == 0) return fail(error, "no MPEG audio frames");
  return format;
}

std::optional<AudioClip> decodeMp3(std::span<const std::uint8_t> bytes, std::string* error) {
  AudioClip clip;
  auto format = decodeMp3Blocks(
      bytes,
      [&clip](const Mp3Format& format, std::span<const float> block) {
        if (clip.samples.empty()) clip.samples.reserve(format.declaredFrames * std::size_t(format.channels));
        clip.samples.insert(clip.samples.end(), block.begin(), block.end());
      },
      error);
  if (!format) return std::nullopt;
  clip.frequency = format->frequency;
  clip.channels = format->channels;
  return clip;
}

// Asking for the format makes the library read up to the first frame, and with it the info
// frame; the length is then known (or estimated from the size set) with no sample decoded.
std::optional<double> mp3Length(std::span<const std::uint8_t> bytes) {
  Handle handle = openFeed(nullptr);
  if (!handle || bytes.empty()) return std::nullopt;
  mpg123_set_filesize(handle.get(), off_t(bytes.size()));
  if (mpg123_feed(handle.get(), bytes.data(), bytes.size()) != MPG123_OK) return std::nullopt;
  long rate = 0;
  int channels = 0;
  int encoding = 0;
  if (mpg123_getformat(handle.get(), &rate, &channels, &encoding) != MPG123_OK || rate <= 0)
    return std::nullopt;
  const off_t length = mpg123_length(handle.get());
  if (length <= 0) return std::nullopt;
  return double(length) / double(rate);
}

AudioClipPtr decodeMp3Clip(std::span<const std::uint8_t> bytes, const std::string& name,
                           std::string* error) {
  auto clip = decodeMp3(bytes, error);
  if (!clip) return nullptr;
  auto shared = std::make_shared<AudioClip>(std::move(*clip));
  shared->name = name;
  return shared;
}

}  // namespace rehearse
