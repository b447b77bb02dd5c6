#pragma once
// Pictures, materials, audio clips and videos shipped with the app, by path ("EN/noInternet",
// "EN/buttons/btn_signin_on", "pano/I1", "audio/legacyVoice", "videos/demo").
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
  // An address the platform's video player opens for a video shipped with the app
  // ("videos/demo"); empty when there is no such video (the runtime logs the path).
  virtual std::string videoUrl(const std::string& path) = 0;
};

}  // namespace rehearse
