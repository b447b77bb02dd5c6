#pragma once
// Pictures made on the spot for the decoding tests.
#include <stb_image_write.h>

#include <vector>

#include "platform/http.h"

namespace rehearse::test {

// A 3 x 2 picture: top row red, green, blue; bottom row white, black, half-transparent grey.
inline const std::vector<std::uint8_t> samplePixels{
    255, 0, 0, 255,     0, 255, 0, 255, 0, 0, 255, 255,
    255, 255, 255, 255, 0, 0, 0, 255,   128, 128, 128, 128,
};

inline void appendTo(void* context, void* data, int size) {
  auto* out = static_cast<Bytes*>(context);
  auto* bytes = static_cast<std::uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

inline Bytes samplePng() {
  Bytes out;
  stbi_write_png_to_func(appendTo, &out, 3, 2, 4, samplePixels.data(), 3 * 4);
  return out;
}

inline Bytes sampleJpeg() {
  Bytes out;
  stbi_write_jpg_to_func(appendTo, &out, 3, 2, 4, samplePixels.data(), 100);
  return out;
}

inline Bytes sampleBmp() {
  Bytes out;
  stbi_write_bmp_to_func(appendTo, &out, 3, 2, 4, samplePixels.data());
  return out;
}

}  // namespace rehearse::test
