#pragma once
// The orientation of the simulated phone and of its screen. On a desktop nobody turns the
// monitor, so the device orientation comes from keyboard shortcuts (or an orientation sensor
// where there is one); the screen follows a fixed request, or the device under AutoRotation.
#include "platform/device.h"

namespace rehearse {

class PhoneOrientation {
 public:
  void request(ScreenOrientation orientation) { requested_ = orientation; }
  ScreenOrientation requested() const { return requested_; }

  // Face up, face down and unknown say nothing about which edge is up: the screen keeps the
  // last orientation it had, as a phone lying flat on a table does.
  void setDevice(DeviceOrientation orientation);
  DeviceOrientation device() const { return device_; }

  // A quarter turn of the phone, counter-clockwise (left) or clockwise (right).
  void turnLeft();
  void turnRight();

  // What the screen shows now.
  ScreenOrientation screen() const;
  bool landscape() const;

 private:
  ScreenOrientation requested_ = ScreenOrientation::Portrait;
  DeviceOrientation device_ = DeviceOrientation::Portrait;
  DeviceOrientation lastUpright_ = DeviceOrientation::Portrait;
};

// "portrait", "portrait-upside-down", "landscape-left", "landscape-right", "face-up",
// "face-down"; false for any other name.
bool parseDeviceOrientation(const char* name, DeviceOrientation& out);

}  // namespace rehearse
