/*
 * Picks the library behind a converter kind: two kinds go to libsamplerate, the rest to libsoxr,
 * and the caller gets either one through the same interface.
 */
#include "runtime/pocketsphinx/resampler.h"

#include "runtime/pocketsphinx/samplerate_resampler.h"
#include "runtime/pocketsphinx/soxr_resampler.h"

namespace rehearse {

std::unique_ptr<Resampler> makeResampler(ResamplerKind kind, double inputRate, double outputRate) {
  switch (kind) {
    case ResamplerKind::SamplerateLinear:
    case ResamplerKind::SamplerateFastest:
      return SamplerateResampler::create(kind, inputRate, outputRate);
    // The soxr kinds land here; a null from either create goes to the caller unchanged.
    default:
      return SoxrResampler::create(kind, inputRate, outputRate);
  }
}

const char* resamplerName(ResamplerKind kind) {
  switch (kind) {
    case ResamplerKind::SoxrQuick: return "soxr quick";
    case ResamplerKind::SoxrLow: return "soxr low";
    case ResamplerKind::SoxrMedium: return "soxr medium";
    case ResamplerKind::SamplerateLinear: return "samplerate linear";
    case ResamplerKind::SamplerateFastest: return "samplerate sinc fastest";
  }
  // Reached only by a value outside the enum, as each enumerator returns above.
  return "?";
}

}  // namespace rehearse
