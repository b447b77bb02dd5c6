/*
 * Checks the header written in front of 16-bit PCM samples by reading its fields back at their
 * byte offsets. Each parameter gives a clip's format and length, from which the test works out the
 * expected sizes and rates.
 */
#include "audio/sav_wav.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace rehearse {
namespace {

// Joins the bytes lowest first, whatever the host's byte order: 0x44 0xAC gives 0xAC44, which is
// 44100. The width can be at most 4, and the bytes must lie inside the image.
std::uint32_t le(const std::vector<std::uint8_t>& image, std::size_t at, int width) {
  std::uint32_t value = 0;
  for (int i = 0; i < width; ++i) value |= std::uint32_t(image[at + i]) << (8 * i);
  return value;
}

std::string fourCC(const std::vector<std::uint8_t>& image, std::size_t at) {
  return std::string(reinterpret_cast<const char*>(image.data() + at), 4);
}

struct HeaderCase {
  const char* name;
  int channels;
  int rate;
  std::size_t frames;

  // GoogleTest finds this by argument-dependent lookup and prints the name in place of the
  // struct's raw bytes.
  friend void PrintTo(const HeaderCase& header, std::ostream* os) { *os << header.name; }
};

class WavHeader : public testing::TestWithParam<HeaderCase> {};

// The image is built as the WAV file would be: header room, then the sample bytes, which the
// header must leave untouched.
TEST_P(WavHeader, DescribesTheClipAndTheImage) {
  const auto& c = GetParam();
  AudioClip clip;
  clip.channels = c.channels;
  clip.frequency = c.rate;
  clip.samples.assign(c.frames * c.channels, 0.25f);
  const std::uint32_t dataSize = std::uint32_t(c.frames * c.channels * 2);
  // The filler differs from what the clip's 0.25 samples would give, so writing past the header
  // shows up.
  std::vector<std::uint8_t> image(SavWav::HEADER_SIZE + dataSize, 0xAB);

  SavWav::WriteHeader(image, clip);

  EXPECT_EQ(fourCC(image, 0), "RIFF");
  // The RIFF size leaves out its own first 8 bytes: 44 - 8 + 882000 = 882036 for ten seconds of
  // mono.
  EXPECT_EQ(le(image, 4, 4), 36 + dataSize);
  EXPECT_EQ(fourCC(image, 8), "WAVE");
  EXPECT_EQ(fourCC(image, 12), "fmt ");
  EXPECT_EQ(le(image, 16, 4), 16u);
  EXPECT_EQ(le(image, 20, 2), 1u);
  EXPECT_EQ(le(image, 22, 2), std::uint32_t(c.channels));
  EXPECT_EQ(le(image, 24, 4), std::uint32_t(c.rate));
  EXPECT_EQ(le(image, 28, 4), std::uint32_t(c.rate * c.channels * 2));
  EXPECT_EQ(le(image, 32, 2), std::uint32_t(c.channels * 2));
  EXPECT_EQ(le(image, 34, 2), 16u);
  EXPECT_EQ(fourCC(image, 36), "data");
  EXPECT_EQ(le(image, 40, 4), dataSize);
  EXPECT_EQ(image.size(), dataSize + 44u);
  for (std::size_t i = SavWav::HEADER_SIZE; i < image.size(); ++i) ASSERT_EQ(image[i], 0xAB) << i;
}

// The names become part of the test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Clips, WavHeader,
                         testing::Values(HeaderCase{"TenSecondsMono", 1, 44100, 441000},
                                         HeaderCase{"StereoAt48k", 2, 48000, 96000},
                                         HeaderCase{"OddLengthAt8k", 1, 8000, 12345}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rehearse
