#include "runtime/qt/texture_image.h"

#include <cstring>

namespace rehearse {

TexturePtr textureFromImage(const QImage& image, std::string source) {
  QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
  auto texture = std::make_shared<Texture>();
  texture->width = rgba.width();
  texture->height = rgba.height();
  texture->source = std::move(source);
  texture->rgba.resize(std::size_t(rgba.width()) * rgba.height() * 4);
  // Qt pads rows to 4 bytes; RGBA rows never need it, but copy row by row to be exact.
  for (int y = 0; y < rgba.height(); ++y)
    std::memcpy(texture->rgba.data() + std::size_t(y) * rgba.width() * 4, rgba.constScanLine(y),
                std::size_t(rgba.width()) * 4);
  return texture;
}

QImage imageFromTexture(const Texture& texture) {
  if (texture.width <= 0 || texture.height <= 0 ||
      texture.rgba.size() < std::size_t(texture.width) * texture.height * 4)
    return {};
  QImage view(texture.rgba.data(), texture.width, texture.height, texture.width * 4, QImage::Format_RGBA8888);
  return view.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
}

}  // namespace rehearse
