#pragma once
// The device's live camera picture as a texture, kept current by the runtime while it plays.
#include <memory>

#include "platform/texture.h"

namespace rehearse {

class CameraTexture : public TextureSource {
 public:
  virtual void play() = 0;
  virtual void stop() = 0;
  virtual bool isPlaying() const = 0;
};

class Cameras {
 public:
  virtual ~Cameras() = default;
  // A texture on the device's default camera, not yet playing.
  virtual std::unique_ptr<CameraTexture> openDefault() = 0;
};

}  // namespace rehearse
