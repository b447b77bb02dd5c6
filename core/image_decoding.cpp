#include "core/image_decoding.h"

#include <algorithm>
#include <climits>
#include <stb_image.h>

#include "platform/limits.h"

namespace rehearse {
namespace {

bool startsWith(const Bytes& body, std::initializer_list<std::uint8_t> signature) {
  return body.size() >= signature.size() && std::equal(signature.begin(), signature.end(), body.begin());
}

// The decoder also reads GIF, BMP, PSD and others; only the two formats the service sends are
// let through, which keeps the rest of its code away from downloaded bytes.
bool isPngOrJpeg(const Bytes& body) {
  return startsWith(body, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}) ||
         startsWith(body, {0xFF, 0xD8, 0xFF});
}

std::uint32_t bigEndian32(const Bytes& body, std::size_t at) {
  return std::uint32_t(body[at]) << 24 | std::uint32_t(body[at + 1]) << 16 | std::uint32_t(body[at + 2]) << 8 |
         body[at + 3];
}

// The decoder sets aside the memory for a PNG chunk's data on its length field, before it
// reads the data: a picture of a few hundred bytes whose chunk claims two gigabytes takes two
// gigabytes, whatever size its header declares. So every chunk up to the end marker must lie
// within the body before the decoder sees it.
bool pngChunksWithinBody(const Bytes& body) {
  constexpr std::size_t signature = 8, framing = 12;  // length, type, checksum
  for (std::size_t at = signature; at + framing <= body.size();) {
    const std::uint32_t length = bigEndian32(body, at);
    if (length > body.size() - at - framing) return false;
    if (std::equal(body.begin() + std::ptrdiff_t(at + 4), body.begin() + std::ptrdiff_t(at + 8), "IEND")) return true;
    at += framing + length;
  }
  return false;  // no end marker: the data ran out first
}

}  // namespace

std::optional<PictureSize> declaredPictureSize(const Bytes& body) {
  if (!isPngOrJpeg(body) || body.size() > std::size_t(INT_MAX)) return std::nullopt;
  PictureSize size;
  int channels = 0;
  if (!stbi_info_from_memory(body.data(), static_cast<int>(body.size()), &size.width, &size.height,
                             &channels))
    return std::nullopt;
  return size;
}

bool withinPictureLimits(PictureSize size) {
  return size.width > 0 && size.height > 0 && size.width <= limits::pictureSide &&
         size.height <= limits::pictureSide &&
         (long long)size.width * size.height <= limits::picturePixels;
}

TexturePtr decodeImage(const Bytes& body, std::string source) {
  auto size = declaredPictureSize(body);
  if (!size || !withinPictureLimits(*size)) return nullptr;
  if (body[0] == 0x89 && !pngChunksWithinBody(body)) return nullptr;
  int width = 0, height = 0, channels = 0;
  stbi_uc* pixels = stbi_load_from_memory(body.data(), static_cast<int>(body.size()), &width,
                                          &height, &channels, STBI_rgb_alpha);
  if (!pixels) return nullptr;
  auto texture = std::make_shared<Texture>();
  texture->width = width;
  texture->height = height;
  texture->rgba.assign(pixels, pixels + std::size_t(width) * std::size_t(height) * 4);
  texture->source = std::move(source);
  stbi_image_free(pixels);
  return texture;
}

}  // namespace rehearse
