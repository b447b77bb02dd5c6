// Encode with LAME, decode with mpg123: what comes back must be the recording, to the sample
// in length, with its tone's pitch and level, including its last moments.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "audio/mp3_decoder.h"
#include "audio/wav_to_mp3.h"
#include "audio_fixtures.h"

namespace rehearse {
namespace {

using test::toneClip;

AudioClip roundTrip(const AudioClip& clip, int bitRate = 64) {
  std::string error;
  const auto mp3 = WavToMp3::ConvertWavToMp3(clip, bitRate, &error);
  EXPECT_TRUE(mp3) << error;
  if (!mp3) return {};
  auto decoded = decodeMp3(*mp3, &error);
  EXPECT_TRUE(decoded) << error;
  return decoded ? *decoded : AudioClip{};
}

// Level of one channel's samples in [from, to) seconds.
double rms(const AudioClip& clip, int channel, double from, double to) {
  const auto first = std::size_t(from * clip.frequency), last = std::size_t(to * clip.frequency);
  double sum = 0;
  for (auto f = first; f < last; ++f) sum += std::pow(clip.samples[f * clip.channels + channel], 2);
  return std::sqrt(sum / double(last - first));
}

// Strength of one frequency in a channel over [from, to) seconds (Goertzel), scaled so that a
// sine of amplitude a gives a / 2.
double strengthAt(const AudioClip& clip, int channel, double hz, double from, double to) {
  const auto first = std::size_t(from * clip.frequency), last = std::size_t(to * clip.frequency);
  const double w = 2 * std::numbers::pi * hz / clip.frequency;
  double s1 = 0, s2 = 0;
  for (auto f = first; f < last; ++f) {
    const double s = clip.samples[f * clip.channels + channel] + 2 * std::cos(w) * s1 - s2;
    s2 = s1;
    s1 = s;
  }
  const double power = s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2;
  return std::sqrt(power) / double(last - first);
}

struct Format {
  const char* name;
  int rate;
  std::vector<double> tones;  // one per channel
  double seconds;
  int bitRate = 64;
  // LAME picks its own output rate for the bit rate; a stereo stream at 64 kbps goes out at
  // half the rate, which is still exactly the recording's length.
  int outRate = rate;

  friend void PrintTo(const Format& format, std::ostream* os) { *os << format.name; }
};

class RoundTrip : public testing::TestWithParam<Format> {};

TEST_P(RoundTrip, GivesBackTheLengthPitchAndLevel) {
  const auto& p = GetParam();
  const AudioClip input = toneClip(p.seconds, p.rate, p.tones);
  const AudioClip output = roundTrip(input, p.bitRate);

  ASSERT_EQ(output.frequency, p.outRate);
  ASSERT_EQ(output.channels, input.channels);
  ASSERT_EQ(output.frames() * p.rate, input.frames() * p.outRate);
  const double end = p.seconds - 0.05;
  for (int c = 0; c < input.channels; ++c) {
    EXPECT_NEAR(rms(output, c, 0.1, end), 0.5 / std::sqrt(2.0), 0.02) << "channel " << c;
    EXPECT_NEAR(strengthAt(output, c, p.tones[c], 0.1, end), 0.25, 0.02) << "channel " << c;
    for (double other : p.tones) {
      if (other == p.tones[c]) continue;
      EXPECT_LT(strengthAt(output, c, other, 0.1, end), 0.01) << "crosstalk";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, RoundTrip,
                         testing::Values(Format{"Recording", 44100, {440.0}, 10.0},
                                         Format{"StereoAt48k", 48000, {440.0, 1000.0}, 3.0, 128},
                                         Format{"StereoAt48kResampled", 48000, {440.0, 1000.0}, 3.0, 64, 24000},
                                         Format{"LowRate", 8000, {300.0}, 2.0},
                                         Format{"ShorterThanOneSecond", 44100, {440.0}, 0.5},
                                         Format{"PartialLastSecond", 22050, {440.0}, 2.3}),
                         [](const auto& info) { return std::string(info.param.name); });

// The last samples that LAME holds come out only when it is flushed: a loud end after silence
// must still be there.
TEST(RoundTripEnd, KeepsTheEndOfTheRecording) {
  AudioClip input = toneClip(4.0);
  const std::size_t tail = 4410;  // the last 0.1 s
  for (std::size_t i = 0; i + tail < input.samples.size(); ++i) input.samples[i] = 0.0f;
  const AudioClip output = roundTrip(input);
  ASSERT_EQ(output.frames(), input.frames());
  EXPECT_NEAR(rms(output, 0, 3.91, 4.0), 0.5 / std::sqrt(2.0), 0.05);
  EXPECT_LT(rms(output, 0, 1.0, 3.8), 0.01);
}

}  // namespace
}  // namespace rehearse
