// The voice's pitch and loudness on generated audio whose answers are known: glides of known
// semitones, a voice made of harmonics through moving formants with a flat and with a varied
// intonation, and steps of known loudness; fed whole or in blocks as a recording arrives.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "generated_audio.h"
#include "report/practice_report.h"
#include "report/voice_track.h"

namespace rehearse::report::test {
namespace {

constexpr double twoPi = 2 * std::numbers::pi;

// Pitch in Hz at a time, and the loudness envelope (0 to 1) at a time.
using Curve = double (*)(double seconds, double base, double swing);

// A voice-like sound: a glottal pulse's harmonics (falling 12 dB an octave) up to 3.5 kHz,
// through three resonances that move between vowels every 0.3 s, in syllables of 0.2 s.
// The phase follows the pitch, so the pitch may change smoothly.
AudioClipPtr voice(double seconds, double base, double swing, Curve pitchAt, bool syllables,
                   int frequency = rate) {
  AudioClipPtr clip = std::make_shared<AudioClip>();
  clip->frequency = frequency;
  clip->samples.assign(std::size_t(seconds * frequency), 0.0f);
  const double vowels[][3] = {{700, 1200, 2500}, {300, 2300, 3000}, {500, 900, 2400}};
  double phase = 0;
  for (std::size_t i = 0; i < clip->samples.size(); ++i) {
    double t = double(i) / frequency;
    double f0 = pitchAt(t, base, swing);
    phase += twoPi * f0 / frequency;
    const double* formants = vowels[std::size_t(t / 0.3) % 3];
    double sample = 0;
    for (int k = 1; k * f0 < 3500; ++k) {
      double f = k * f0, gain = 0;
      for (int n = 0; n < 3; ++n) {
        double d = (f - formants[n]) / (60.0 + 40 * n);
        gain += 1 / (1 + d * d);
      }
      sample += gain / (k * k) * std::sin(k * phase);
    }
    double envelope = syllables ? 0.75 + 0.25 * std::sin(twoPi * t / 0.2) : 1;
    clip->samples[i] = float(0.15 * envelope * sample);
  }
  return clip;
}

double flat(double t, double base, double swing) {
  return base * std::exp2(swing * std::sin(twoPi * 3.2 * t) / 12);  // a small tremor
}
// Two whole rises and falls in a phrase of 2.5 s, so its median is the base.
double intonation(double t, double base, double swing) {
  return base * std::exp2(swing * std::sin(twoPi * 0.8 * t) / 12);
}
double glide(double t, double base, double swing) { return base * std::exp2(swing * t / 2 / 12); }

VoiceTrack fedInBlocks(const AudioClip& clip, std::size_t block) {
  VoiceTrack track(clip.frequency, clip.channels);
  std::span<const float> all(clip.samples);
  for (std::size_t at = 0; at < all.size(); at += block)
    track.feed(all.subspan(at, std::min(block, all.size() - at)));
  return track;
}

struct GlideCase {
  std::string name;
  double fromHz;
  double semitones;  // over two seconds
  int frequency = rate;
};

class Glides : public ::testing::TestWithParam<GlideCase> {};

// Over a glide even in semitones, the 5th to the 95th percentile is 0.9 of what it covers and
// the deviation that over the square root of 12; the median is halfway. Taken between 0.1 s
// and 1.9 s, the glide covers 0.9 of its semitones.
TEST_P(Glides, RangeVariationAndMedianOfAKnownGlide) {
  const GlideCase& c = GetParam();
  AudioClipPtr clip = voice(2, c.fromHz, c.semitones, glide, false, c.frequency);
  VoiceTrack track(clip->frequency, clip->channels);
  track.feed(clip->samples);
  std::vector<Span> middle{{0.1, 1.9}};
  VoiceFigures f = voiceFigures(track.levels(), track.pitches(), middle);
  double covered = 0.9 * std::abs(c.semitones);
  EXPECT_NEAR(f.pitchRangeSemitones, 0.9 * covered, 0.2);
  EXPECT_NEAR(f.pitchVariationSemitones, covered / std::sqrt(12.0), 0.1);
  EXPECT_NEAR(f.pitchMedianHz, c.fromHz * std::exp2(c.semitones / 24), c.fromHz * 0.02);
}

INSTANTIATE_TEST_SUITE_P(Generated, Glides,
                         ::testing::Values(GlideCase{"low_voice_octave", 80, 12},
                                           GlideCase{"speaking_fifth", 120, 7},
                                           GlideCase{"high_voice_third", 220, 4},
                                           GlideCase{"child_fourth", 300, 5},
                                           GlideCase{"falling", 330, -9}),
                         [](const auto& info) { return info.param.name; });

// The rates a microphone records at: each brings the voice down by blocks of its own length.
INSTANTIATE_TEST_SUITE_P(RecordingRates, Glides,
                         ::testing::Values(GlideCase{"at_8000", 120, 7, 8000},
                                           GlideCase{"at_16000", 120, 7, 16000},
                                           GlideCase{"at_22050", 330, -9, 22050},
                                           GlideCase{"at_48000", 80, 12, 48000},
                                           GlideCase{"at_96000", 120, 7, 96000}),
                         [](const auto& info) { return info.param.name; });

struct SpeechCase {
  std::string name;
  double baseHz;
  double swing;  // semitones either side
  Curve curve;
  bool monotone;
};

class Intonation : public ::testing::TestWithParam<SpeechCase> {};

// Phrases of 2.5 s with pauses between, so the speech is found as a report finds it.
TEST_P(Intonation, TheMonotoneFlagSeparatesFlatFromVariedSpeech) {
  const SpeechCase& c = GetParam();
  AudioClipPtr phrase = voice(2.5, c.baseHz, c.swing, c.curve, true);
  AudioClipPtr clip = silence(9.5);
  for (double at : {0.5, 3.5, 6.5}) addSound(*clip, at, phrase->samples);
  addNoise(*clip, -60);
  ReportInput input;
  input.recording = clip;
  Report r = computeReport(input);
  ASSERT_TRUE(r.voice);
  EXPECT_EQ(r.voice->monotone, c.monotone) << r.voice->pitchVariationSemitones;
  EXPECT_NEAR(r.voice->pitchMedianHz, c.baseHz, c.baseHz * 0.03);
  // A sine's deviation is its swing over the square root of 2.
  EXPECT_NEAR(r.voice->pitchVariationSemitones, c.swing / std::sqrt(2.0), 0.2);
  EXPECT_EQ(r.voiceLane.size(), std::size_t(std::ceil(9.5 / voiceLaneSeconds)));
}

INSTANTIATE_TEST_SUITE_P(
    Generated, Intonation,
    ::testing::Values(SpeechCase{"flat_low", 110, 0.5, flat, true},
                      SpeechCase{"flat_high", 210, 0.8, flat, true},
                      SpeechCase{"varied_low", 110, 5, intonation, false},
                      SpeechCase{"varied_high", 210, 4, intonation, false},
                      SpeechCase{"just_under_the_threshold", 150, 2.5, intonation, true},
                      SpeechCase{"just_over_the_threshold", 150, 3.3, intonation, false}),
    [](const auto& info) { return info.param.name; });

void expectClose(const std::vector<double>& a, const std::vector<double>& b, const char* what,
                 std::size_t block) {
  ASSERT_EQ(a.size(), b.size()) << what << " " << block;
  for (std::size_t i = 0; i < a.size(); ++i)
    ASSERT_NEAR(a[i], b[i], 1e-6) << what << " " << block << " frame " << i;
}

// The recording path hands the samples over in blocks of whatever size the device gives: the
// track is the one of the whole recording fed at once (to the rounding of sums cut
// elsewhere), on one channel or two, at either usual rate.
TEST(VoiceTrack, BlocksOfAnySizeGiveTheWholeRecordingsTrack) {
  AudioClipPtr mono = voice(1.3, 140, 4, intonation, true);
  AudioClip stereo{"stereo", 2, rate, {}};
  for (float s : mono->samples) stereo.samples.insert(stereo.samples.end(), {s, s});
  AudioClipPtr at48k = voice(1.3, 140, 4, intonation, true, 48000);
  for (const AudioClip* clip : {mono.get(), &stereo, at48k.get()}) {
    VoiceTrack whole = fedInBlocks(*clip, clip->samples.size());
    ASSERT_GT(whole.figures().pitchMedianHz, 0);
    for (std::size_t block : {1u, 37u, 441u, 4096u}) {
      VoiceTrack parts = fedInBlocks(*clip, block);
      expectClose(parts.levels(), whole.levels(), "levels", block);
      expectClose(parts.pitches(), whole.pitches(), "pitches", block);
    }
  }
  expectClose(fedInBlocks(stereo, 4096).pitches(), fedInBlocks(*mono, 4096).pitches(), "stereo",
              4096);
}

// Steps of a tone 6 dB apart between silences: each frame reads its step's RMS level (to the
// part cycle a 10 ms frame holds of a 440 Hz tone), and the
// figures are the steps' mean and spread over the speech only.
TEST(VoiceTrack, StepsOfKnownLoudness) {
  const std::vector<double> stepsDb{-12, -18, -24, -30};
  AudioClipPtr clip = silence(1 + double(stepsDb.size()) + 1);
  for (std::size_t k = 0; k < stepsDb.size(); ++k) {
    float amplitude = float(std::pow(10.0, stepsDb[k] / 20) * std::sqrt(2.0));
    addTone(*clip, {1.0 + double(k), 2.0 + double(k)}, amplitude);
  }
  addNoise(*clip, -70);
  VoiceTrack track(clip->frequency, clip->channels);
  track.feed(clip->samples);
  std::vector<double> levels = track.levels();
  for (std::size_t k = 0; k < stepsDb.size(); ++k)
    for (std::size_t frame : {110u, 150u, 190u})
      EXPECT_NEAR(levels[frame + 100 * k], stepsDb[k], 0.1) << k << " " << frame;
  EXPECT_NEAR(levels[50], -70, 0.5) << "the silence's noise";

  ReportInput input;
  input.recording = clip;
  Report r = computeReport(input);
  ASSERT_TRUE(r.voice);
  EXPECT_NEAR(r.voice->loudnessMeanDbfs, -21, 0.3);
  EXPECT_NEAR(r.voice->loudnessSpreadDb, std::sqrt(45.0), 0.3);  // of -12, -18, -24, -30
}

// Speech with no voiced frame (a whisper, noise bursts) has its loudness but no pitch, and the
// report says why; silence has neither.
TEST(VoiceTrack, UnvoicedSpeechHasLoudnessButNoPitch) {
  AudioClipPtr clip = silence(4);
  AudioClip burst{"noise", 1, rate, std::vector<float>(rate, 0.0f)};
  addNoise(burst, -20);
  addSound(*clip, 1, burst.samples);
  addNoise(*clip, -65);
  ReportInput input;
  input.recording = clip;
  Report r = computeReport(input);
  ASSERT_TRUE(r.voice);
  EXPECT_EQ(r.voice->pitchMedianHz, 0);
  EXPECT_FALSE(r.voice->monotone) << "no pitch is not a flat one";
  EXPECT_NEAR(r.voice->loudnessMeanDbfs, -20, 0.5);
  EXPECT_NE(std::find(r.missing.begin(), r.missing.end(), missing::noPitch), r.missing.end());

  input.recording = silence(2);
  Report quiet = computeReport(input);
  EXPECT_EQ(quiet.voice, std::nullopt);
  EXPECT_EQ(VoiceTrack(rate, 1).figures(), VoiceFigures{}) << "nothing fed";
}

}  // namespace
}  // namespace rehearse::report::test
