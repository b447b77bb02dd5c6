// The voice-activity detector on recordings whose speech is known: tone bursts and a spoken
// phrase, separated by silences just under, at and over a pause, in quiet and in noise.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "generated_audio.h"
#include "report/voice_activity.h"

namespace rehearse::report::test {
namespace {

constexpr double boundaryTolerance = 0.02;
constexpr double noNoise = -std::numeric_limits<double>::infinity();
// Silences of 0.2 s and 0.25 s lie either side of a pause; 0.5 s and 2 s are plain pauses.
const std::vector<double> gaps{0.2, 0.25, 0.5, 2.0};
constexpr double lead = 0.503;  // off the 10 ms frame grid, as real speech is
constexpr double tail = 0.6;

struct Layout {
  AudioClipPtr clip;
  std::vector<Span> expected;  // speech with the silences shorter than a pause closed
};

// Pieces of `length` seconds, one before each gap and one after the last.
template <typename Put>
Layout layout(double length, double noiseDb, Put put) {
  double total = lead + length * double(gaps.size() + 1) + tail;
  for (double g : gaps) total += g;
  Layout out{silence(total), {}};
  double at = lead;
  for (std::size_t i = 0; i <= gaps.size(); ++i) {
    put(*out.clip, at);
    if (!out.expected.empty() && at - out.expected.back().end < minPauseSeconds)
      out.expected.back().end = at + length;
    else
      out.expected.push_back({at, at + length});
    at += length + (i < gaps.size() ? gaps[i] : 0);
  }
  if (noiseDb > noNoise) addNoise(*out.clip, noiseDb);
  return out;
}

Layout toneBursts(double noiseDb) {
  return layout(0.8, noiseDb, [](AudioClip& clip, double at) { addTone(clip, {at, at + 0.8}); });
}

Layout phrases(double noiseDb) {
  static const std::vector<float> phrase = spokenPhrase();
  double length = double(phrase.size()) / rate;
  return layout(length, noiseDb, [](AudioClip& clip, double at) { addSound(clip, at, phrase); });
}

struct Case {
  std::string name;
  Layout (*make)(double);
  double noiseDb;
};

class KnownSpeech : public ::testing::TestWithParam<Case> {};

TEST_P(KnownSpeech, EveryBoundaryWithin20msAndOnlyPausesOfAQuarterSecondOrMore) {
  Layout l = GetParam().make(GetParam().noiseDb);
  std::vector<Span> found = detectSpeech(*l.clip);
  ASSERT_EQ(found.size(), l.expected.size()) << "0.2 s joins, 0.25 s and longer part";
  for (std::size_t i = 0; i < found.size(); ++i) {
    EXPECT_NEAR(found[i].start, l.expected[i].start, boundaryTolerance) << "start " << i;
    EXPECT_NEAR(found[i].end, l.expected[i].end, boundaryTolerance) << "end " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    ToneAndVoice, KnownSpeech,
    ::testing::Values(Case{"tones_in_silence", toneBursts, noNoise},
                      Case{"tones_noise_minus60dB", toneBursts, -60},
                      Case{"tones_noise_minus45dB", toneBursts, -45},
                      Case{"tones_noise_minus35dB", toneBursts, -35},
                      Case{"voice_in_silence", phrases, noNoise},
                      Case{"voice_noise_minus60dB", phrases, -60},
                      Case{"voice_noise_minus50dB", phrases, -50}),
    [](const auto& info) { return info.param.name; });

TEST(VoiceActivity, NothingButSilenceOrSteadyNoiseIsNoSpeech) {
  EXPECT_TRUE(detectSpeech(*silence(3)).empty());
  EXPECT_TRUE(detectSpeech(*silence(0)).empty());
  auto noise = silence(3);
  addNoise(*noise, -30);
  EXPECT_TRUE(detectSpeech(*noise).empty());
}

TEST(VoiceActivity, AClickIsNotSpeech) {
  auto clip = silence(3);
  addTone(*clip, {1.0, 1.02}, 0.8f);
  EXPECT_TRUE(detectSpeech(*clip).empty());
}

// A stereo recording's channels are heard together, at the same times as the mono one.
TEST(VoiceActivity, StereoFramesAreMixed) {
  auto mono = silence(3);
  addTone(*mono, {1.0, 2.0});
  AudioClip stereo{"stereo", 2, rate, {}};
  for (float s : mono->samples) stereo.samples.insert(stereo.samples.end(), {s, 0.0f});
  EXPECT_EQ(detectSpeech(stereo), detectSpeech(*mono));
  ASSERT_EQ(detectSpeech(stereo).size(), 1u);
}

}  // namespace
}  // namespace rehearse::report::test
