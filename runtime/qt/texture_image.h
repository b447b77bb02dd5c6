#pragma once
// Conversions between the engine's RGBA textures and Qt images.
#include <QImage>

#include "platform/texture.h"

namespace rehearse {

TexturePtr textureFromImage(const QImage& image, std::string source);
// A deep copy, premultiplied for fast painting.
QImage imageFromTexture(const Texture& texture);

}  // namespace rehearse
