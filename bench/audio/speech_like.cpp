/*
 * Builds the clip sample by sample from the elapsed time, which sets pauses, syllable loudness and
 * pitch; only the phase and the random generator carry over between samples.
 */
#include "speech_like.h"

#include <cmath>
#include <numbers>
#include <random>

namespace rehearse::bench {

AudioClip speechLike(double seconds) {
  constexpr int rate = 44100;
  constexpr int harmonics = 8;
  AudioClip clip;
  clip.channels = 1;
  clip.frequency = rate;
  clip.samples.resize(std::size_t(seconds * rate));

  std::mt19937 random(2026);
  std::normal_distribution<float> noise(0.0f, 1.0f);
  double phase = 0;
  for (std::size_t i = 0; i < clip.samples.size(); ++i) {
    const double t = double(i) / rate;
    const double phrase = std::fmod(t, 3.7);                          // 3 s of talk, 0.7 s pause
    const double syllable = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * 4.1 * t);
    const bool talking = phrase < 3.0;
    // The last fifth of each 4.1 Hz cycle, where the syllable's loudness is falling to zero.
    const bool consonant = talking && std::fmod(t * 4.1, 1.0) > 0.8;  // end of each syllable
    const double pitch = 150 + 40 * std::sin(2 * std::numbers::pi * 0.3 * t) + 20 * std::sin(7 * t);
    // Adding up small steps keeps the wave continuous while the pitch glides; multiplying the
    // current pitch by t would bend it.
    phase += 2 * std::numbers::pi * pitch / rate;
    double voiced = 0;
    for (int k = 1; k <= harmonics; ++k) voiced += std::sin(k * phase) / k;
    double s = 0.002 * noise(random);
    if (talking) s += 0.18 * syllable * voiced;
    if (consonant) s += 0.05 * noise(random);
    clip.samples[i] = static_cast<float>(s);
  }
  return clip;
}

}  // namespace rehearse::bench
