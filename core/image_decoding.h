#pragma once
// Pictures fetched from the service (avatars, message pictures, slides) decoded for the engine.
#include <string>

#include "platform/http.h"
#include "platform/texture.h"

namespace rehearse {

// A PNG or JPEG body as RGBA8, rows top to bottom; nullptr for anything else or a body that
// does not decode (the caller treats that as a data-processing failure).
TexturePtr decodeImage(const Bytes& body, std::string source);

}  // namespace rehearse
