#pragma once
// A simulated default camera: one texture per opened camera, and a record of what played.
#include <memory>
#include <vector>

#include "platform/camera.h"

namespace rehearse {

class SimCameraTexture : public CameraTexture {
 public:
  TexturePtr texture() const override { return texture_; }
  void play() override { playing_ = true; }
  void stop() override { playing_ = false; }
  bool isPlaying() const override { return playing_; }

 private:
  TexturePtr texture_ = std::make_shared<Texture>(Texture{640, 480, {}, "camera:default"});
  bool playing_ = false;
};

class SimCameras : public Cameras {
 public:
  std::unique_ptr<CameraTexture> openDefault() override;
  // Every camera texture opened and still alive, in order.
  std::vector<SimCameraTexture*> opened() const;

 private:
  std::shared_ptr<std::vector<SimCameraTexture*>> opened_ = std::make_shared<std::vector<SimCameraTexture*>>();
};

}  // namespace rehearse
