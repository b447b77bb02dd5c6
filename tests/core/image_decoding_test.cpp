#include "core/image_decoding.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>

namespace rehearse {
namespace {

// A 3 x 2 picture: top row red, green, blue; bottom row white, black, half-transparent grey.
const std::vector<std::uint8_t> pixels{
    255, 0, 0, 255,     0, 255, 0, 255, 0, 0, 255, 255,
    255, 255, 255, 255, 0, 0, 0, 255,   128, 128, 128, 128,
};

void appendTo(void* context, void* data, int size) {
  auto* out = static_cast<Bytes*>(context);
  auto* bytes = static_cast<std::uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

Bytes png() {
  Bytes out;
  stbi_write_png_to_func(appendTo, &out, 3, 2, 4, pixels.data(), 3 * 4);
  return out;
}

Bytes jpeg() {
  Bytes out;
  stbi_write_jpg_to_func(appendTo, &out, 3, 2, 4, pixels.data(), 100);
  return out;
}

Bytes bmp() {
  Bytes out;
  stbi_write_bmp_to_func(appendTo, &out, 3, 2, 4, pixels.data());
  return out;
}

TEST(DecodeImage, PngGivesExactRgbaTopRowFirst) {
  auto texture = decodeImage(png(), "https://s/avatar.png");
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->width, 3);
  EXPECT_EQ(texture->height, 2);
  EXPECT_EQ(texture->rgba, pixels);
  EXPECT_EQ(texture->source, "https://s/avatar.png");
}

TEST(DecodeImage, JpegGivesItsSizeAndOpaquePixels) {
  auto texture = decodeImage(jpeg(), "slide0.jpg");
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->width, 3);
  EXPECT_EQ(texture->height, 2);
  ASSERT_EQ(texture->rgba.size(), 3u * 2u * 4u);
  EXPECT_EQ(texture->rgba[3], 255);
}

TEST(DecodeImage, AnythingElseDoesNotDecode) {
  Bytes cut = png();
  cut.resize(cut.size() / 2);
  Bytes html{'<', 'h', 't', 'm', 'l', '>'};
  for (const Bytes& body : {Bytes{}, html, cut, bmp(), Bytes{0x89, 'P', 'N', 'G'}, Bytes{0xFF, 0xD8, 0xFF, 0xE0}})
    EXPECT_EQ(decodeImage(body, "x"), nullptr) << body.size();
}

}  // namespace
}  // namespace rehearse
