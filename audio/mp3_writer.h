#pragma once
// The MP3 writer: one LAME encoder set up for a PCM format and a constant bit rate, fed
// 16-bit interleaved samples and handing LAME one second of audio at a time.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace rehearse {

struct PcmFormat {
  int channels = 1;
  int sampleRate = 44100;
};

class Mp3Writer {
 public:
  // Refuses what the writer does not take (other than 1 or 2 channels, a rate outside
  // 8000..48000 Hz, a bit rate LAME will not set up): null, with the reason in `error`.
  // `expectedFrames` sizes the output once, so that a long recording is not copied as the
  // output grows.
  static std::unique_ptr<Mp3Writer> open(PcmFormat format, int bitRate, std::size_t expectedFrames,
                                         std::string* error);
  ~Mp3Writer();
  Mp3Writer(const Mp3Writer&) = delete;
  Mp3Writer& operator=(const Mp3Writer&) = delete;

  // Samples interleaved by channel; any count, whole frames.
  void write(std::span<const std::int16_t> samples);

  // Ends the stream: encodes the last partial second, drains what LAME still holds (its final
  // frames carry the end of the recording), and fills the info frame at the start with the
  // stream's length and LAME's delay and padding so that decoders can trim to the exact
  // length. Returns the MP3 bytes; the writer is spent afterwards.
  std::vector<std::uint8_t> finish(std::string* error);

 private:
  struct Lame;
  Mp3Writer(std::unique_ptr<Lame> lame, PcmFormat format, std::size_t expectedBytes);
  void encode(std::span<const std::int16_t> second);
  void append(int encodedBytes);

  std::unique_ptr<Lame> lame_;
  PcmFormat format_;
  std::size_t secondSamples_;
  std::vector<std::int16_t> pending_;
  std::vector<std::uint8_t> scratch_;
  std::vector<std::uint8_t> output_;
  bool failed_ = false;
};

}  // namespace rehearse
