/*
 * Wires the default video input through a capture session to a sink; play() and stop() switch the
 * camera, and each frame that converts to an image replaces the held texture.
 */
#include "runtime/qt/qt_cameras.h"

#include <QMediaDevices>
#include <QVideoFrame>

#include "engine/log.h"
#include "runtime/qt/texture_image.h"

namespace rehearse {

QtCameraTexture::QtCameraTexture() {
  QCameraDevice device = QMediaDevices::defaultVideoInput();
  // With no device camera_ stays null, which is why the other methods test it first.
  if (device.isNull()) return;
  camera_ = std::make_unique<QCamera>(device);
  session_.setCamera(camera_.get());
  session_.setVideoSink(&sink_);
  QObject::connect(&sink_, &QVideoSink::videoFrameChanged, &sink_, [this](const QVideoFrame& frame) {
    QImage image = frame.toImage();
    // A frame that fails to convert leaves the last texture in place.
    if (!image.isNull()) texture_ = textureFromImage(image, "camera");
  });
  QObject::connect(camera_.get(), &QCamera::errorOccurred, camera_.get(),
                   [](QCamera::Error, const QString& text) { log::error("camera: " + text.toStdString()); });
}

void QtCameraTexture::play() {
  if (camera_) camera_->start();
  else log::info("camera: this device has none");
}

void QtCameraTexture::stop() {
  if (camera_) camera_->stop();
}

bool QtCameraTexture::isPlaying() const { return camera_ && camera_->isActive(); }

}  // namespace rehearse
