/*
 * Declares the libsoxr converter behind the shared streaming interface, built through create,
 * which returns null when libsoxr reports an error.
 */
#pragma once
#include <soxr.h>

#include "runtime/pocketsphinx/resampler.h"

namespace rehearse {

class SoxrResampler final : public Resampler {
 public:
  static std::unique_ptr<SoxrResampler> create(ResamplerKind kind, double inputRate,
                                               double outputRate);
  ~SoxrResampler() override;
  // The handle has one owner, whose destructor deletes it.
  SoxrResampler(const SoxrResampler&) = delete;
  SoxrResampler& operator=(const SoxrResampler&) = delete;

  void process(std::span<const float> in, std::vector<float>& out) override;
  void flush(std::vector<float>& out) override;

 private:
  SoxrResampler(soxr_t soxr, double ratio) : soxr_(soxr), ratio_(ratio) {}
  soxr_t soxr_;
  // Kept only to size the output.
  double ratio_;
};

}  // namespace rehearse
