#include "runtime/qt/qt_head_sensor.h"

#include <QAccelerometer>
#include <QRotationSensor>

#include "engine/log.h"
#include "runtime/qt/qt_xr.h"

namespace rehearse {

QtHeadSensor::QtHeadSensor(QtXr& xr) : xr_(xr) {}

// Looked for when XR first runs: the sensor plugins are nothing the first panels need.
void QtHeadSensor::find() {
  looked_ = true;
  QByteArray rotation = QSensor::defaultSensorForType(QRotationSensor::sensorType);
  QByteArray accelerometer = QSensor::defaultSensorForType(QAccelerometer::sensorType);
  if (!isDeviceRotationSensor(rotation.toStdString(), accelerometer.toStdString())) {
    log::info("No rotation sensor: the head turns by mouse and keys.");
    return;
  }
  sensor_ = std::make_unique<QRotationSensor>();
  sensor_->setIdentifier(rotation);
  if (!sensor_->connectToBackend()) {
    log::info("The rotation sensor does not answer: the head turns by mouse and keys.");
    sensor_.reset();
    return;
  }
  QObject::connect(sensor_.get(), &QSensor::readingChanged, sensor_.get(), [this] { read(); });
}

QtHeadSensor::~QtHeadSensor() = default;

void QtHeadSensor::follow(bool xrRunning) {
  if (xrRunning && !looked_) find();
  if (!sensor_ || sensor_->isActive() == xrRunning) return;
  if (!xrRunning) {
    sensor_->stop();
    return;
  }
  // The heading of an earlier run says nothing about where the phone points now.
  rule_ = {};
  sensor_->start();
}

void QtHeadSensor::read() {
  QRotationReading* reading = sensor_->reading();
  if (!reading || !xr_.subsystemsRunning()) return;
  Vec3 head = xr_.view().headRotation;  // pitch, yaw, roll
  RotationReading r{float(reading->x()), float(reading->y()), float(reading->z())};
  HeadAngles next = rule_.follow(r, {head.y, head.x});
  xr_.setHead(next.yaw, next.pitch);
}

}  // namespace rehearse
