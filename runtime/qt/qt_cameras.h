#pragma once
// The device's camera through QCamera and a video sink, each frame a new texture. A desktop
// without a camera yields a texture that never plays, so a scene that shows the camera still
// runs.
#include <QCamera>
#include <QMediaCaptureSession>
#include <QVideoSink>
#include <memory>

#include "platform/camera.h"

namespace rehearse {

class QtCameraTexture : public CameraTexture {
 public:
  QtCameraTexture();
  TexturePtr texture() const override { return texture_; }
  void play() override;
  void stop() override;
  bool isPlaying() const override;

 private:
  std::unique_ptr<QCamera> camera_;
  QMediaCaptureSession session_;
  QVideoSink sink_;
  TexturePtr texture_;
};

class QtCameras : public Cameras {
 public:
  std::unique_ptr<CameraTexture> openDefault() override { return std::make_unique<QtCameraTexture>(); }
};

}  // namespace rehearse
