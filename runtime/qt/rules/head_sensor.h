#pragma once
// The head's angles in a phone viewer from the phone's rotation sensor. The viewer looks out
// through the back of the phone, so the gaze is the phone's -z axis: its heading is the yaw
// and its elevation the pitch (the head pose here has no roll).
#include <optional>
#include <string_view>

namespace rehearse {

// Whether the sensor backends Qt picked (their identifiers, "" for none) are the device's.
// On a desktop Qt answers with a made-up accelerometer ("dummy.…") and a rotation derived
// from it ("generic.…"): a phone lying still for ever, which would hold the head in place.
bool isDeviceRotationSensor(std::string_view rotationBackend,
                            std::string_view accelerometerBackend);

// Degrees as a rotation sensor reports them: right-handed turns about the phone's z, then x,
// then y axis, all 0 when it lies face up with its top towards the sensor's reference.
struct RotationReading {
  float x = 0, y = 0, z = 0;
};

struct HeadAngles {
  float yaw = 0;    // > 0 right
  float pitch = 0;  // > 0 down
};

// Successive readings into the head's angles. The pitch is the phone's own, since gravity
// fixes the horizon. The sensor's heading has no agreed zero, so the yaw turns by as much as
// the phone turned since the last reading, from wherever the head is (a drag or the arrow
// keys in between still count). Straight up or down has no heading: the yaw stays.
class SensorHead {
 public:
  HeadAngles follow(const RotationReading& reading, HeadAngles head);

 private:
  std::optional<float> lastHeading_;
};

}  // namespace rehearse
