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

// A picture of one colour, which compresses to almost nothing whatever its size.
inline Bytes plainPng(int width, int height) {
  std::vector<std::uint8_t> pixels(std::size_t(width) * height * 3, 90);
  Bytes out;
  stbi_write_png_to_func(appendTo, &out, width, height, 3, pixels.data(), width * 3);
  return out;
}

inline void appendBigEndian(Bytes& out, std::uint32_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(std::uint8_t(value >> (8 * i)));
}

// The start of a PNG that declares the size and has no pixels: what a decoder reads before it
// takes the memory for them. (The checksum is left zero; no header reader looks at it.)
inline Bytes pngDeclaring(std::uint32_t width, std::uint32_t height) {
  Bytes out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  appendBigEndian(out, 13, 4);
  out.insert(out.end(), {'I', 'H', 'D', 'R'});
  appendBigEndian(out, width, 4);
  appendBigEndian(out, height, 4);
  out.insert(out.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA, no interlace
  appendBigEndian(out, 0, 4);
  return out;
}

// The same for a baseline JPEG: start of image and a frame header with three components.
inline Bytes jpegDeclaring(std::uint16_t width, std::uint16_t height) {
  Bytes out{0xFF, 0xD8, 0xFF, 0xC0, 0, 17, 8};
  appendBigEndian(out, height, 2);
  appendBigEndian(out, width, 2);
  out.insert(out.end(), {3, 1, 0x11, 0, 2, 0x11, 0, 3, 0x11, 0});
  return out;
}

inline Bytes sampleBmp() {
  Bytes out;
  stbi_write_bmp_to_func(appendTo, &out, 3, 2, 4, samplePixels.data());
  return out;
}

}  // namespace rehearse::test
