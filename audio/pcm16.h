#pragma once
// The conversion of a float sample to the 16-bit value that the MP3 encoder receives.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

namespace rehearse {

// Scaled by 32767 in single precision and truncated toward zero, so 1.0 gives 32767 and 0.5
// gives 16383. Out-of-range samples (a hot microphone can exceed 1.0) are clamped first:
// unclamped they would wrap around to a loud click, and the conversion would be undefined.
// NaN carries no sound and becomes silence.
inline std::int16_t toPcm16(float sample) {
  const float scaled = sample * 32767.0f;
  if (std::isnan(scaled)) return 0;
  return static_cast<std::int16_t>(std::clamp(scaled, -32767.0f, 32767.0f));
}

// Samples as the encoder receives them, appended to `out`.
inline void appendPcm16(std::span<const float> samples, std::vector<std::int16_t>& out) {
  out.reserve(out.size() + samples.size());
  for (float s : samples) out.push_back(toPcm16(s));
}

}  // namespace rehearse
