#pragma once
// Brings a clip's rate to the decoder's. Streaming, so that a long recording is converted
// block by block as the worker feeds it, with the filter's state kept between blocks.
#include <memory>
#include <span>
#include <vector>

namespace rehearse {

// The converters measured for speech (bench-speech prints the comparison).
enum class ResamplerKind {
  SoxrQuick,           // libsoxr, cubic interpolation
  SoxrLow,             // libsoxr, low quality (16-bit)
  SoxrMedium,          // libsoxr, medium quality
  SamplerateLinear,    // libsamplerate, linear interpolation
  SamplerateFastest,   // libsamplerate, fastest band-limited sinc
};

class Resampler {
 public:
  virtual ~Resampler() = default;
  // Appends to out what the input yields so far; the filter holds a short tail back.
  virtual void process(std::span<const float> in, std::vector<float>& out) = 0;
  // The end of the input: appends the tail.
  virtual void flush(std::vector<float>& out) = 0;
};

// Null when the library refuses the rates.
std::unique_ptr<Resampler> makeResampler(ResamplerKind kind, double inputRate, double outputRate);

const char* resamplerName(ResamplerKind kind);

}  // namespace rehearse
