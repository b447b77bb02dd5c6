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
