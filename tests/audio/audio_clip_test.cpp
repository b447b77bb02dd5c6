// A capture's clip held as 16-bit blocks: memory only for what was written, silence for the
// rest, and the floats every reader sees the ones the microphones' conversion gives.
#include "platform/audio_clip.h"

#include <gtest/gtest.h>

#include <vector>

#include "audio/wav_to_mp3.h"
#include "audio_fixtures.h"

namespace rehearse {
namespace {

constexpr std::size_t kBlock = CapturedSamples::kBlock;

AudioClip capturedClip(std::size_t samples) {
  AudioClip clip;
  clip.captured.emplace(samples);
  return clip;
}

std::vector<float> readAll(const AudioClip& clip) {
  std::vector<float> out(clip.sampleCount());
  clip.read(0, out);
  return out;
}

TEST(CapturedSamples, TakesMemoryOnlyForTheBlocksWritten) {
  AudioClip clip = capturedClip(3600 * 44100);  // an hour planned
  EXPECT_EQ(clip.frames(), 3600u * 44100);
  EXPECT_EQ(clip.captured->heldBytes(), 0u);
  for (std::size_t i = 0; i < 2 * 44100; ++i) clip.captured->set(i, 1000);
  // Two seconds heard fill two blocks, the second one in part.
  EXPECT_EQ(clip.captured->heldBytes(), 2 * kBlock * sizeof(std::int16_t));
  std::vector<float> tail(10);
  clip.read(clip.sampleCount() - tail.size(), tail);
  EXPECT_EQ(tail, std::vector<float>(10, 0.0f)) << "what was never captured reads as silence";
}

TEST(CapturedSamples, ReadsAcrossBlocksAsTheFloatsTheMicrophonesMade) {
  struct Case {
    const char* name;
    std::size_t from;
    std::size_t count;
  };
  const Case cases[] = {{"within a block", 5, 100},
                        {"across a boundary", kBlock - 3, 7},
                        {"an unwritten block between written ones", kBlock - 1, kBlock + 2},
                        {"to the very end", 3 * kBlock - 4, 4}};
  AudioClip clip = capturedClip(3 * kBlock);
  const std::vector<std::int16_t> values{-32768, -1, 0, 1, 16384, 32767};
  // Blocks 0 and 2 are written; block 1 is not.
  for (std::size_t i = 0; i < kBlock; ++i) clip.captured->set(i, values[i % values.size()]);
  for (std::size_t i = 2 * kBlock; i < 3 * kBlock; ++i) clip.captured->set(i, values[i % values.size()]);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<float> out(c.count, 7.0f);
    clip.read(c.from, out);
    for (std::size_t i = 0; i < c.count; ++i) {
      const std::size_t at = c.from + i;
      const bool written = at < kBlock || at >= 2 * kBlock;
      const float expected = written ? float(values[at % values.size()]) / 32768.0f : 0.0f;
      ASSERT_EQ(out[i], expected) << "sample " << at;
    }
  }
}

TEST(CapturedSamples, KeepingFewerFramesDropsTheRest) {
  AudioClip clip = capturedClip(2 * kBlock);
  for (std::size_t i = 0; i < 2 * kBlock; ++i) clip.captured->set(i, 5);
  clip.keepFrames(kBlock / 2);
  EXPECT_EQ(clip.frames(), kBlock / 2);
  EXPECT_EQ(clip.captured->heldBytes(), kBlock * sizeof(std::int16_t));
  clip.keepFrames(kBlock);  // never longer again
  EXPECT_EQ(clip.frames(), kBlock / 2);
}

TEST(CapturedValue, RoundsToTheNearestStepAndHoldsTheRange) {
  const struct {
    float in;
    std::int16_t out;
  } cases[] = {{0.0f, 0},        {0.5f, 16384},    {-0.5f, -16384}, {1.0f, 32767},
               {-1.0f, -32768},  {1.7f, 32767},    {-3.0f, -32768}, {1.0f / 32768, 1},
               {0.4f / 32768, 0}, {std::nanf(""), 0}};
  for (const auto& c : cases) EXPECT_EQ(capturedValue(c.in), c.out) << c.in;
}

// A recording kept as 16-bit is encoded to the bytes its float samples would give: the MP3 of
// a capture does not change with the way the clip holds it.
TEST(CapturedSamples, EncodesToTheBytesOfTheSameSamplesAsFloats) {
  const AudioClip tone = test::toneClip(1.5);
  AudioClip captured = capturedClip(tone.samples.size() + 44100 / 2);  // half a second unheard
  for (std::size_t i = 0; i < tone.samples.size(); ++i) captured.captured->set(i, capturedValue(tone.samples[i]));
  AudioClip floats = tone;
  floats.samples = readAll(captured);
  const auto fromCaptured = WavToMp3::ConvertWavToMp3(captured, 64);
  const auto fromFloats = WavToMp3::ConvertWavToMp3(floats, 64);
  ASSERT_TRUE(fromCaptured && fromFloats);
  EXPECT_EQ(*fromCaptured, *fromFloats);
}

}  // namespace
}  // namespace rehearse
