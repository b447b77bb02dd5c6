#pragma once
// The phone's rotation sensor turning the viewer's head, where Qt Sensors has one, looked for
// when XR first runs. Without one (the desktop) nothing is made, and the mouse and the arrow
// keys turn the head alone.
#include <memory>

#include "runtime/qt/rules/head_sensor.h"

class QRotationSensor;

namespace rehearse {

class QtXr;

class QtHeadSensor {
 public:
  explicit QtHeadSensor(QtXr& xr);
  ~QtHeadSensor();
  QtHeadSensor(const QtHeadSensor&) = delete;
  QtHeadSensor& operator=(const QtHeadSensor&) = delete;

  // Each frame: the sensor reads only while XR runs, which spares the battery.
  void follow(bool xrRunning);

 private:
  void find();
  void read();

  QtXr& xr_;
  bool looked_ = false;
  std::unique_ptr<QRotationSensor> sensor_;
  SensorHead rule_;
};

}  // namespace rehearse
