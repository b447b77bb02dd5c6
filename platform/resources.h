#pragma once
// Pictures, materials and audio clips shipped with the app, by path ("EN/noInternet",
// "EN/buttons/btn_signin_on", "pano/I1", "audio/legacyVoice").
#include <string>

#include "platform/audio_clip.h"
#include "platform/texture.h"

namespace rehearse {

class Resources {
 public:
  virtual ~Resources() = default;
  // Null when there is no such picture; the runtime logs the missing path.
  virtual TexturePtr picture(const std::string& path) = 0;
  virtual TexturePtr material(const std::string& path) = 0;
  // Null when there is no such clip or it does not decode. The clip may be shared by every
  // source that names it, so nobody writes into it.
  virtual AudioClipPtr audioClip(const std::string& path) = 0;
};

}  // namespace rehearse
