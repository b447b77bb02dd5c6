/*
 * Declares the libsamplerate converter behind the shared streaming interface; outside callers get
 * one through create, as the constructor is private.
 */
#pragma once
#include <samplerate.h>

#include "runtime/pocketsphinx/resampler.h"

namespace rehearse {

class SamplerateResampler final : public Resampler {
 public:
  static std::unique_ptr<SamplerateResampler> create(ResamplerKind kind, double inputRate,
                                                     double outputRate);
  ~SamplerateResampler() override;
  // The destructor deletes state_, so a copy would delete it twice.
  SamplerateResampler(const SamplerateResampler&) = delete;
  SamplerateResampler& operator=(const SamplerateResampler&) = delete;

  void process(std::span<const float> in, std::vector<float>& out) override;
  void flush(std::vector<float>& out) override;

 private:
  SamplerateResampler(SRC_STATE* state, double ratio) : state_(state), ratio_(ratio) {}
  // Returns the number of input samples consumed.
  std::size_t run(std::span<const float> in, bool endOfInput, std::vector<float>& out);
  SRC_STATE* state_;
  // Output rate over input rate: 44.1 to 16 kHz is about 0.363.
  double ratio_;
};

}  // namespace rehearse
