#pragma once
// Recordings with speech exactly where a test puts it: tone bursts, or a spoken phrase,
// separated by silences, over a steady noise of a chosen level.
#include <cmath>
#include <cstdint>
#include <fstream>
#include <memory>
#include <numbers>
#include <vector>

#include "platform/audio_clip.h"
#include "report/voice_activity.h"

namespace rehearse::report::test {

constexpr int rate = 44100;

inline AudioClipPtr silence(double seconds) {
  auto clip = std::make_shared<AudioClip>();
  clip->frequency = rate;
  clip->samples.assign(std::size_t(seconds * rate), 0.0f);
  return clip;
}

inline void addTone(AudioClip& clip, Span at, float amplitude = 0.3f) {
  auto first = std::size_t(at.start * rate), last = std::size_t(at.end * rate);
  for (std::size_t i = first; i < last && i < clip.samples.size(); ++i)
    clip.samples[i] += amplitude * float(std::sin(2 * std::numbers::pi * 440 * double(i) / rate));
}

inline void addSound(AudioClip& clip, double at, const std::vector<float>& sound) {
  auto first = std::size_t(at * rate);
  for (std::size_t i = 0; i < sound.size() && first + i < clip.samples.size(); ++i)
    clip.samples[first + i] += sound[i];
}

// White noise of the given RMS level in dB of full scale; the same every run.
inline void addNoise(AudioClip& clip, double levelDb) {
  float amplitude = float(std::pow(10.0, levelDb / 20) * std::sqrt(3.0));
  std::uint32_t state = 12345;
  for (float& s : clip.samples) {
    state = state * 1664525u + 1013904223u;
    s += amplitude * (float(state >> 8) / float(1 << 23) - 1.0f);
  }
}

// The phrase spoken at build time, trimmed to where its sound is above -40 dBFS, so that the
// test knows where its speech starts and ends.
inline std::vector<float> spokenPhrase() {
  std::ifstream in(REPORT_PHRASE, std::ios::binary);
  std::vector<float> out;
  std::int16_t s;
  while (in.read(reinterpret_cast<char*>(&s), sizeof s)) out.push_back(float(s) / 32768.0f);
  auto loud = [](float x) { return std::abs(x) > 0.01f; };
  auto first = std::find_if(out.begin(), out.end(), loud);
  auto last = std::find_if(out.rbegin(), out.rend(), loud).base();
  return first < last ? std::vector<float>(first, last) : std::vector<float>{};
}

}  // namespace rehearse::report::test
