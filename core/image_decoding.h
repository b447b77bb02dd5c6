#pragma once
// Pictures fetched from the service (avatars, message pictures, slides) decoded for the engine.
// A picture's header declares its size, and the decoder takes that much memory whatever the
// file's own size is: a PNG of one colour under a megabyte can declare 16000 × 16000 pixels,
// a gigabyte decoded. So the declared size is read first and a picture beyond the limits of
// platform/limits.h is never decoded.
#include <optional>
#include <string>

#include "platform/http.h"
#include "platform/texture.h"

namespace rehearse {

struct PictureSize {
  int width = 0;
  int height = 0;
  bool operator==(const PictureSize&) const = default;
};

// The size a PNG or JPEG body declares in its header, read without decoding; nothing for any
// other body.
std::optional<PictureSize> declaredPictureSize(const Bytes& body);

// Whether a picture of this size may be decoded (limits::pictureSide, limits::picturePixels).
bool withinPictureLimits(PictureSize size);

// A PNG or JPEG body within the limits as RGBA8, rows top to bottom; nullptr for anything else,
// a picture beyond the limits or a body that does not decode (the caller treats that as a
// data-processing failure). Safe to call away from the UI thread.
TexturePtr decodeImage(const Bytes& body, std::string source);

}  // namespace rehearse
