// The report's voice heard as a capture arrives is the voice of the recording it saves: its
// length counts the frames (whatever the channels), and a capture's unheard tail is silence.
#include "report/heard_voice.h"

#include <gtest/gtest.h>

#include "generated_audio.h"

namespace rehearse::report {
namespace {

// A capture of `seconds` that heard a tone for its first second only, stereo or mono.
AudioClip capture(double seconds, int channels) {
  AudioClipPtr tone = test::silence(1.0);
  test::addTone(*tone, {0.2, 0.8});
  AudioClip clip;
  clip.channels = channels;
  clip.frequency = test::rate;
  clip.captured.emplace(std::size_t(seconds * test::rate) * std::size_t(channels));
  for (std::size_t i = 0; i < tone->samples.size(); ++i)
    for (int c = 0; c < channels; ++c)
      clip.captured->set(i * std::size_t(channels) + std::size_t(c), capturedValue(tone->samples[i]));
  return clip;
}

TEST(HeardVoice, FedAsItArrivesIsTheWholeCapturesVoice) {
  for (int channels : {1, 2}) {
    SCOPED_TRACE(channels);
    const AudioClip clip = capture(3.0, channels);
    const HeardVoice whole = hearClip(clip);
    EXPECT_DOUBLE_EQ(whole.length, 3.0);
    EXPECT_EQ(whole.levels.size(), 300u);
    // A frame's worth at a time, as the recording manager raises them at 60 frames a second.
    VoiceHearing arriving(clip.frequency, clip.channels);
    readInBlocks(clip, 0, clip.sampleCount(), 735 * std::size_t(channels),
                 [&arriving](std::span<const float> block) { arriving.feed(block); });
    EXPECT_EQ(arriving.frames(), clip.frames());
    const HeardVoice heard = arriving.heard();
    EXPECT_EQ(heard.length, whole.length);
    // To the rounding of sums cut elsewhere, as the track promises.
    ASSERT_EQ(heard.levels.size(), whole.levels.size());
    ASSERT_EQ(heard.pitches.size(), whole.pitches.size());
    for (std::size_t i = 0; i < whole.levels.size(); ++i) {
      ASSERT_NEAR(heard.levels[i], whole.levels[i], 1e-6) << "frame " << i;
      ASSERT_NEAR(heard.pitches[i], whole.pitches[i], 1e-6) << "frame " << i;
    }
    const auto speech = detectSpeech(heard.levels);
    ASSERT_EQ(speech.size(), 1u) << "the tone, and the unheard tail silent";
    EXPECT_NEAR(speech[0].start, 0.2, 0.02);
    EXPECT_NEAR(speech[0].end, 0.8, 0.02);
  }
}

}  // namespace
}  // namespace rehearse::report
