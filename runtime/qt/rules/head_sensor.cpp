#include "runtime/qt/rules/head_sensor.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace rehearse {
namespace {

constexpr float toRadians = std::numbers::pi_v<float> / 180;

// Into (-180, 180]: the short way round between two headings.
float wrap(float degrees) {
  float a = std::remainder(degrees, 360.0f);
  return a <= -180 ? a + 360 : a;
}

}  // namespace

bool isDeviceRotationSensor(std::string_view rotation, std::string_view accelerometer) {
  if (rotation.empty() || rotation.starts_with("dummy.")) return false;
  return !(rotation.starts_with("generic.") && accelerometer.starts_with("dummy."));
}

HeadAngles SensorHead::follow(const RotationReading& r, HeadAngles head) {
  float sx = std::sin(r.x * toRadians), cx = std::cos(r.x * toRadians);
  float sy = std::sin(r.y * toRadians), cy = std::cos(r.y * toRadians);
  float sz = std::sin(r.z * toRadians), cz = std::cos(r.z * toRadians);
  // The phone's -z axis turned by y, x and z in that order, in the world: x east, y towards
  // the reference, z up.
  float east = -cz * sy - sz * sx * cy;
  float ahead = -sz * sy + cz * sx * cy;
  float up = -cx * cy;
  HeadAngles next{head.yaw, std::asin(std::clamp(-up, -1.0f, 1.0f)) / toRadians};
  if (std::hypot(east, ahead) < 1e-3f) return next;
  float heading = std::atan2(east, ahead) / toRadians;
  if (lastHeading_) next.yaw = head.yaw + wrap(heading - *lastHeading_);
  lastHeading_ = heading;
  return next;
}

}  // namespace rehearse
