#include "core/image_decoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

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

// The sanitizer runtime that this suite always runs under has it; GCC ships no header for it.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onAllocation)(const volatile void*, std::size_t),
                                                         void (*onFree)(const volatile void*));

// The largest single allocation while `work` runs, as the sanitizer's allocator sees it.
std::atomic<std::size_t> largestAllocation{0};
std::atomic<bool> measuring{false};
void noteAllocation(const volatile void*, std::size_t size) {
  if (measuring) largestAllocation = std::max(largestAllocation.load(), size);
}
void noteFree(const volatile void*) {}
template <class Work>
std::size_t largestAllocationDuring(Work work) {
  static const bool installed = __sanitizer_install_malloc_and_free_hooks(noteAllocation, noteFree) != 0;
  EXPECT_TRUE(installed);
  largestAllocation = 0;
  measuring = true;
  work();
  measuring = false;
  return largestAllocation;
}

// Found by the picture decoder's fuzz target: a PNG of a few hundred bytes declaring 3 x 2
// pixels whose data chunk claims two gigabytes made the decoder take two gigabytes before it
// found the data missing. A chunk that runs past the body is refused before decoding.
TEST(DecodeImage, AChunkLongerThanTheBodyIsRefusedWithoutTakingItsMemory) {
  Bytes bomb = test::samplePng();
  const std::string idat = "IDAT";
  auto type = std::search(bomb.begin(), bomb.end(), idat.begin(), idat.end());
  ASSERT_NE(type, bomb.end());
  const std::uint8_t claimed[] = {0x7F, 0xFF, 0x00, 0x00};
  std::copy(std::begin(claimed), std::end(claimed), type - 4);

  TexturePtr texture;
  std::size_t largest = largestAllocationDuring([&] { texture = decodeImage(bomb, "avatar.png"); });
  EXPECT_EQ(texture, nullptr);
  EXPECT_LT(largest, std::size_t(1) << 20);
  // Nor does a body cut before its end marker decode; the whole picture still does.
  Bytes cut = test::samplePng();
  cut.resize(cut.size() - 12);
  EXPECT_EQ(decodeImage(cut, "avatar.png"), nullptr);
  EXPECT_NE(decodeImage(test::samplePng(), "avatar.png"), nullptr);
}

TEST(DeclaredPictureSize, NothingForWhatIsNotAPngOrJpeg) {
  EXPECT_FALSE(declaredPictureSize(test::sampleBmp()));
  EXPECT_FALSE(declaredPictureSize(Bytes{0x89, 'P', 'N', 'G'}));
}

}  // namespace
}  // namespace rehearse
