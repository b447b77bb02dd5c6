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

struct SizeCase {
  const char* name;
  Bytes body;
  PictureSize declared;
  bool decoded;
};

void PrintTo(const SizeCase& c, std::ostream* out) { *out << c.name; }

class PictureLimits : public testing::TestWithParam<SizeCase> {};

// The header alone says how much a decoder would take; a picture past the limits is refused on
// that, before a single pixel is decoded.
TEST_P(PictureLimits, TheDeclaredSizeDecidesBeforeDecoding) {
  const auto& c = GetParam();
  EXPECT_EQ(declaredPictureSize(c.body), c.declared);
  EXPECT_EQ(withinPictureLimits(c.declared), c.decoded);
  if (!c.decoded) EXPECT_EQ(decodeImage(c.body, "x"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PictureLimits,
    testing::Values(SizeCase{"Bomb16000Square", test::pngDeclaring(16000, 16000), {16000, 16000}, false},
                    SizeCase{"OneSideTooLong", test::pngDeclaring(4097, 10), {4097, 10}, false},
                    SizeCase{"OtherSideTooLong", test::pngDeclaring(10, 4097), {10, 4097}, false},
                    SizeCase{"Jpeg5000By4000", test::jpegDeclaring(5000, 4000), {5000, 4000}, false},
                    SizeCase{"LargestSquare", test::pngDeclaring(4096, 4096), {4096, 4096}, true},
                    SizeCase{"SmallJpeg", test::sampleJpeg(), {3, 2}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DecodeImage, TheLargestPictureAllowedDecodes) {
  auto texture = decodeImage(test::plainPng(4096, 4096), "slide.png");
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->width, 4096);
  EXPECT_EQ(texture->height, 4096);
  EXPECT_EQ(texture->rgba.size(), 4096u * 4096u * 4u);
}

TEST(DeclaredPictureSize, NothingForWhatIsNotAPngOrJpeg) {
  EXPECT_FALSE(declaredPictureSize(test::sampleBmp()));
  EXPECT_FALSE(declaredPictureSize(Bytes{0x89, 'P', 'N', 'G'}));
}

}  // namespace
}  // namespace rehearse
