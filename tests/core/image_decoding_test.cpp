#include "core/image_decoding.h"

#include <gtest/gtest.h>

#include "test_images.h"

namespace rehearse {
namespace {

TEST(DecodeImage, PngGivesExactRgbaTopRowFirst) {
  auto texture = decodeImage(test::samplePng(), "https://s/avatar.png");
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->width, 3);
  EXPECT_EQ(texture->height, 2);
  EXPECT_EQ(texture->rgba, test::samplePixels);
  EXPECT_EQ(texture->source, "https://s/avatar.png");
}

TEST(DecodeImage, JpegGivesItsSizeAndOpaquePixels) {
  auto texture = decodeImage(test::sampleJpeg(), "slide0.jpg");
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->width, 3);
  EXPECT_EQ(texture->height, 2);
  ASSERT_EQ(texture->rgba.size(), 3u * 2u * 4u);
  EXPECT_EQ(texture->rgba[3], 255);
}

TEST(DecodeImage, AnythingElseDoesNotDecode) {
  Bytes cut = test::samplePng();
  cut.resize(cut.size() / 2);
  Bytes html{'<', 'h', 't', 'm', 'l', '>'};
  for (const Bytes& body :
       {Bytes{}, html, cut, test::sampleBmp(), Bytes{0x89, 'P', 'N', 'G'}, Bytes{0xFF, 0xD8, 0xFF, 0xE0}})
    EXPECT_EQ(decodeImage(body, "x"), nullptr) << body.size();
}

}  // namespace
}  // namespace rehearse
