/*
 * A table of float samples checks their conversion to 16-bit values, from ordinary levels to
 * infinity and NaN.
 */
#include "audio/pcm16.h"

#include <gtest/gtest.h>

#include <limits>

namespace rehearse {
namespace {

TEST(Pcm16, ConvertsByTruncationAndClampsWhatIsOutOfRange) {
  // 0.5 * 32767 is 16383.5, so expecting 16383 rules out rounding; the lower limit is -32767, not
  // -32768.
  const struct {
    float sample;
    std::int16_t expected;
  } cases[] = {
      {0.5f, 16383},   {-0.5f, -16383},   {0.00001f, 0},      {-0.00001f, 0},
      {1.0f, 32767},   {-1.0f, -32767},   {0.0f, 0},          {1.5f, 32767},
      {-1.5f, -32767}, {1e30f, 32767},    {-1e30f, -32767},   {std::numeric_limits<float>::infinity(), 32767},
      {std::numeric_limits<float>::quiet_NaN(), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(toPcm16(c.sample), c.expected) << "sample " << c.sample;
}

}  // namespace
}  // namespace rehearse
