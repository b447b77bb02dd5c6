#include "audio/mp3_decoder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "audio/mp3_writer.h"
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

// A reader that keeps only what it works out gets the very samples a whole decoding holds, and
// the same refusals.
TEST(DecodeMp3, BlockByBlockGivesTheWholeClipsSamples) {
  for (const auto& mp3 : {encodedTone(2.0), noise(4096)}) {
    std::string wholeError, blocksError;
    const auto whole = decodeMp3(mp3, &wholeError);
    std::vector<float> joined;
    int blocks = 0;
    const auto format = decodeMp3Blocks(
        mp3,
        [&](const Mp3Format& format, std::span<const float> block) {
          EXPECT_EQ(block.size() % std::size_t(format.channels), 0u);
          joined.insert(joined.end(), block.begin(), block.end());
          ++blocks;
        },
        &blocksError);
    ASSERT_EQ(bool(whole), bool(format));
    EXPECT_EQ(wholeError, blocksError);
    if (!whole) continue;
    EXPECT_GT(blocks, 1) << "handed over in pieces";
    EXPECT_EQ(format->frequency, whole->frequency);
    EXPECT_EQ(format->channels, whole->channels);
    EXPECT_EQ(joined, whole->samples);
  }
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

// Silence as cheap as an MP3 gets: 8 kHz mono, at 8 kbit/s 3.6 MB an hour. Below 24 kbit/s
// the frames are too small for the encoder's info frame, and a decoder can only estimate the
// length from the size.
std::vector<std::uint8_t> silence(double minutes, int bitRate = 8) {
  constexpr int rate = 8000;
  const auto frames = static_cast<std::size_t>(minutes * 60 * rate);
  std::string error;
  auto writer = Mp3Writer::open({1, rate}, bitRate, frames, &error);
  EXPECT_TRUE(writer) << error;
  const std::vector<std::int16_t> minute(60 * rate, 0);
  for (std::size_t written = 0; written < frames; written += minute.size())
    writer->write(std::span(minute).first(std::min(minute.size(), frames - written)));
  return writer->finish(&error);
}

// The info frame's count of MPEG frames, the length a decoder trusts before decoding.
std::vector<std::uint8_t> declaringFrames(std::vector<std::uint8_t> mp3, std::uint32_t count) {
  const std::string tag = "Info";
  auto at = std::search(mp3.begin(), mp3.begin() + 200, tag.begin(), tag.end());
  EXPECT_NE(at, mp3.begin() + 200) << "no info frame";
  EXPECT_TRUE(at[7] & 1) << "the info frame holds no frame count";
  for (int i = 0; i < 4; ++i) at[8 + i] = std::uint8_t(count >> (24 - 8 * i));
  return mp3;
}

// Longer than an hour is refused before the samples take memory, whether the length is
// declared, estimated or only found out while decoding.
TEST(DecodeMp3, AClipIsAtMostAnHourLong) {
  std::string error;
  for (int bitRate : {8, 24}) {
    const auto accepted = decodeMp3(silence(59, bitRate), &error);
    ASSERT_TRUE(accepted) << bitRate << " kbit/s: " << error;
    EXPECT_NEAR(accepted->length(), 59 * 60, 0.5) << bitRate << " kbit/s";
  }
  const struct {
    const char* what;
    std::vector<std::uint8_t> mp3;
    const char* reason;
  } refused[] = {
      {"estimated", silence(61), "MP3 decoding: the stream declares 61.0 minutes, more than the 60 minutes allowed"},
      {"declared", silence(61, 24), "MP3 decoding: the stream declares 61.0 minutes, more than the 60 minutes allowed"},
      {"declared too short", declaringFrames(silence(61, 24), 1000),
       "MP3 decoding: the stream is longer than the 60 minutes allowed"},
  };
  for (const auto& c : refused) {
    EXPECT_FALSE(decodeMp3(c.mp3, &error)) << c.what;
    EXPECT_EQ(error, c.reason) << c.what;
  }
}

}  // namespace
}  // namespace rehearse

namespace rehearse {
namespace {

// The first frame of an encoder's output is its info frame (MPEG-1 layer III as encoded here).
std::vector<std::uint8_t> withoutInfoFrame(std::vector<std::uint8_t> mp3) {
  static const int kbps[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
  static const int rates[4] = {44100, 48000, 32000, 0};
  const int bitrate = kbps[mp3[2] >> 4] * 1000, rate = rates[(mp3[2] >> 2) & 3];
  const std::size_t size = 144 * bitrate / rate + ((mp3[2] >> 1) & 1);
  mp3.erase(mp3.begin(), mp3.begin() + std::ptrdiff_t(size));
  return mp3;
}

// The saved recordings' lengths come from the headers alone.
TEST(Mp3Length, ReadFromTheHeadersWithinAFrame) {
  std::vector<std::uint8_t> tagged = bytesOf(std::string("ID3\x03\0\0\0\0\0\x0a", 10) + std::string(10, '\0'));
  const auto tone3 = encodedTone(3.0);
  tagged.insert(tagged.end(), tone3.begin(), tone3.end());
  const struct {
    const char* what;
    std::vector<std::uint8_t> mp3;
    double seconds;
    double within;
  } cases[] = {
      {"short", encodedTone(0.5), 0.5, 0.001},
      {"a minute", encodedTone(61.0), 61.0, 0.001},
      {"behind a tag", tagged, 3.0, 0.001},
      // Without the info frame the size over the bit rate counts the encoder's padding too.
      {"no info frame", withoutInfoFrame(encodedTone(3.0)), 3.0, 0.06},
  };
  for (const auto& c : cases) {
    auto length = mp3Length(c.mp3);
    ASSERT_TRUE(length) << c.what;
    EXPECT_NEAR(*length, c.seconds, c.within) << c.what;
  }
}

TEST(Mp3Length, NoneForBytesWithoutAudio) {
  for (const auto& body : {std::vector<std::uint8_t>{}, std::vector<std::uint8_t>(4096, 0), noise(64 * 1024),
                           bytesOf("<html><body>404</body></html>")})
    EXPECT_FALSE(mp3Length(body));
}

}  // namespace
}  // namespace rehearse
