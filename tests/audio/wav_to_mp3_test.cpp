#include "audio/wav_to_mp3.h"

#include <gtest/gtest.h>

#include <string>

#include "audio/pcm16.h"
#include "audio_fixtures.h"
#include "lame_spy.h"

namespace rehearse {
namespace {

using test::lameCalls;
using test::toneClip;

class ConvertWavToMp3 : public testing::Test {
 protected:
  void SetUp() override { lameCalls().clear(); }
};

std::vector<std::int16_t> pcmOf(const AudioClip& clip) {
  std::vector<std::int16_t> pcm;
  for (float s : clip.samples) pcm.push_back(toPcm16(s));
  return pcm;
}

std::vector<std::int16_t> handedToLame() {
  std::vector<std::int16_t> all;
  for (const auto& call : lameCalls()) all.insert(all.end(), call.samples.begin(), call.samples.end());
  return all;
}

TEST_F(ConvertWavToMp3, RefusesFormatsTheEncoderCannotTake) {
  const struct {
    int channels;
    int rate;
    const char* named;  // what the error must name
  } cases[] = {{3, 44100, "3"}, {1, 96000, "96000"}, {2, 7999, "7999"}, {1, 48001, "48001"}, {0, 44100, "0"}};
  for (const auto& c : cases) {
    AudioClip clip;
    clip.channels = c.channels;
    clip.frequency = c.rate;
    clip.samples.assign(std::size_t(std::max(c.channels, 1)) * 1000, 0.1f);
    std::string error;
    const auto bytes = WavToMp3::ConvertWavToMp3(clip, 64, &error);
    EXPECT_FALSE(bytes) << c.channels << " channels at " << c.rate;
    EXPECT_NE(error.find(c.named), std::string::npos) << error;
    EXPECT_TRUE(lameCalls().empty());
  }
}

TEST_F(ConvertWavToMp3, TakesTheEdgesOfTheRange) {
  for (auto [channels, rate] : {std::pair{1, 8000}, {2, 48000}}) {
    std::string error;
    const auto bytes = WavToMp3::ConvertWavToMp3(
        toneClip(1.0, rate, std::vector<double>(std::size_t(channels), 440.0)), 64, &error);
    ASSERT_TRUE(bytes) << error;
    EXPECT_FALSE(bytes->empty());
  }
}

// The samples reach LAME one second at a time, exactly as the WAV image would hold them; the
// end of a recording that is not a whole number of seconds goes too.
TEST_F(ConvertWavToMp3, HandsLameOneSecondBuffersOfTheClipsValues) {
  const struct {
    const char* what;
    AudioClip clip;
    std::vector<int> framesPerCall;
  } cases[] = {
      {"10 s mono", toneClip(10.0), std::vector<int>(10, 44100)},
      {"2.5 s mono", toneClip(2.5), {44100, 44100, 22050}},
      {"3 s stereo", toneClip(3.0, 44100, {440.0, 1000.0}), {44100, 44100, 44100}},
  };
  for (const auto& c : cases) {
    lameCalls().clear();
    ASSERT_TRUE(WavToMp3::ConvertWavToMp3(c.clip, 64)) << c.what;
    std::vector<int> framesPerCall;
    for (const auto& call : lameCalls()) {
      framesPerCall.push_back(call.frames);
      EXPECT_EQ(call.channels, c.clip.channels) << c.what;
    }
    EXPECT_EQ(framesPerCall, c.framesPerCall) << c.what;
    EXPECT_EQ(handedToLame(), pcmOf(c.clip)) << c.what;
  }
}

// Walks the stream frame by frame (MPEG-1 Layer III at 44.1 kHz): every frame must be at the
// requested bit rate and the frames must fill the output exactly, with no tag before or after.
TEST_F(ConvertWavToMp3, WritesConstantBitRateFramesOnlyWithTheInfoFrameFilled) {
  const auto bytes = WavToMp3::ConvertWavToMp3(toneClip(5.0), 64);
  ASSERT_TRUE(bytes);
  const auto& mp3 = *bytes;
  ASSERT_GT(mp3.size(), 4u);
  EXPECT_NE(std::string(mp3.begin(), mp3.begin() + 3), "ID3");

  std::size_t at = 0;
  int frames = 0;
  while (at + 4 <= mp3.size()) {
    ASSERT_EQ(mp3[at], 0xFF) << "frame " << frames << " at " << at;
    ASSERT_EQ(mp3[at + 1] & 0xFE, 0xFA) << "MPEG-1 Layer III expected at " << at;
    ASSERT_EQ(mp3[at + 2] >> 4, 5) << "64 kbps expected in frame " << frames;
    ASSERT_EQ((mp3[at + 2] >> 2) & 3, 0) << "44.1 kHz expected";
    const int padding = (mp3[at + 2] >> 1) & 1;
    at += 144 * 64000 / 44100 + padding;
    ++frames;
  }
  EXPECT_EQ(at, mp3.size());
  EXPECT_GE(frames, int(5 * 44100 / 1152));

  const std::string first(mp3.begin(), mp3.begin() + 208);
  EXPECT_NE(first.find("Info"), std::string::npos) << "the info frame was left as a placeholder";
  EXPECT_NE(first.find("LAME"), std::string::npos);
}

}  // namespace
}  // namespace rehearse
