#pragma once
// Pictures and materials shipped with the app, by path ("EN/noInternet",
// "EN/buttons/btn_signin_on", "pano/I1").
#include <string>

#include "platform/texture.h"

namespace rehearse {

class Resources {
 public:
  virtual ~Resources() = default;
  // Null when there is no such picture; the runtime logs the missing path.
  virtual TexturePtr picture(const std::string& path) = 0;
  virtual TexturePtr material(const std::string& path) = 0;
};

}  // namespace rehearse
