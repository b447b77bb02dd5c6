#include "audio/mp3_decoder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "audio/wav_to_mp3.h"
#include "audio_fixtures.h"

namespace rehearse {
namespace {

std::vector<std::uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

std::vector<std::uint8_t> noise(std::size_t size) {
  std::mt19937 random(7);
  std::vector<std::uint8_t> bytes(size);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
  return bytes;
}

// What a server or a damaged file may hand over instead of an MP3.
TEST(DecodeMp3, FailsOnBodiesWithoutAudio) {
  const struct {
    const char* what;
    std::vector<std::uint8_t> body;
  } cases[] = {
      {"empty", {}},
      {"zeros", std::vector<std::uint8_t>(4096, 0)},
      {"noise", noise(64 * 1024)},
      {"error page", bytesOf("<html><body><h1>404 Not Found</h1></body></html>")},
      {"lone frame header", {0xFF, 0xFB, 0x90, 0x64}},
      {"tag only", bytesOf(std::string("ID3\x03\0\0\0\0\0\0", 10))},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(decodeMp3(c.body, &error)) << c.what;
    EXPECT_EQ(error.rfind("MP3 decoding: ", 0), 0u) << c.what << ": " << error;
  }
}

std::vector<std::uint8_t> encodedTone(double seconds) {
  return *WavToMp3::ConvertWavToMp3(test::toneClip(seconds), 64);
}

// A download cut off midway still holds the frames that arrived.
TEST(DecodeMp3, DecodesTheWholeFramesOfACutOffStream) {
  auto mp3 = encodedTone(2.0);
  mp3.resize(mp3.size() * 6 / 10);
  std::string error;
  const auto clip = decodeMp3(mp3, &error);
  ASSERT_TRUE(clip) << error;
  EXPECT_GT(clip->frames(), 44100u);
  EXPECT_LT(clip->frames(), 2 * 44100u);
}

TEST(DecodeMp3, SkipsALeadingTag) {
  const auto mp3 = encodedTone(1.0);
  std::vector<std::uint8_t> tagged = bytesOf(std::string("ID3\x03\0\0\0\0\0\x0A", 10));
  tagged.resize(tagged.size() + 10, 0);
  tagged.insert(tagged.end(), mp3.begin(), mp3.end());
  std::string error;
  const auto clip = decodeMp3(tagged, &error);
  ASSERT_TRUE(clip) << error;
  EXPECT_EQ(clip->frames(), 44100u);
  EXPECT_EQ(clip->frequency, 44100);
  EXPECT_EQ(clip->channels, 1);
}

}  // namespace
}  // namespace rehearse
