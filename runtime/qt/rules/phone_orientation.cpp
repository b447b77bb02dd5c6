/*
 * Models how a held phone and the app's requested orientation together decide the screen's. The
 * device's last upright position is kept apart from its current one, and both the turns and the
 * automatic rotation work from it.
 */
#include "runtime/qt/rules/phone_orientation.h"

#include <cstring>

namespace rehearse {

namespace {
// The upright orientations in counter-clockwise order.
constexpr DeviceOrientation ring[] = {DeviceOrientation::Portrait, DeviceOrientation::LandscapeLeft,
                                      DeviceOrientation::PortraitUpsideDown, DeviceOrientation::LandscapeRight};

int indexOf(DeviceOrientation o) {
  for (int i = 0; i < 4; ++i)
    if (ring[i] == o) return i;
  return 0;
}
}  // namespace

void PhoneOrientation::setDevice(DeviceOrientation orientation) {
  device_ = orientation;
  // Face up and face down leave the last upright position alone, so a phone laid flat keeps its
  // picture and a later turn starts from there.
  if (orientation == DeviceOrientation::Portrait || orientation == DeviceOrientation::PortraitUpsideDown ||
      orientation == DeviceOrientation::LandscapeLeft || orientation == DeviceOrientation::LandscapeRight)
    lastUpright_ = orientation;
}

// Steps wrap round the ring of four: left from LandscapeRight is (3 + 1) % 4 = 0, Portrait.
void PhoneOrientation::turnLeft() { setDevice(ring[(indexOf(lastUpright_) + 1) % 4]); }
// Adding 3 is one step back without a negative index: from Portrait, (0 + 3) % 4 = 3,
// LandscapeRight.
void PhoneOrientation::turnRight() { setDevice(ring[(indexOf(lastUpright_) + 3) % 4]); }

ScreenOrientation PhoneOrientation::screen() const {
  // A fixed request wins over how the phone is held.
  if (requested_ != ScreenOrientation::AutoRotation) return requested_;
  switch (lastUpright_) {
    case DeviceOrientation::LandscapeLeft: return ScreenOrientation::LandscapeLeft;
    case DeviceOrientation::LandscapeRight: return ScreenOrientation::LandscapeRight;
    case DeviceOrientation::PortraitUpsideDown: return ScreenOrientation::PortraitUpsideDown;
    default: return ScreenOrientation::Portrait;
  }
}

bool PhoneOrientation::landscape() const {
  auto s = screen();
  return s == ScreenOrientation::LandscapeLeft || s == ScreenOrientation::LandscapeRight;
}

// Names match exactly, case included; out is untouched when none does.
bool parseDeviceOrientation(const char* name, DeviceOrientation& out) {
  static constexpr struct {
    const char* name;
    DeviceOrientation value;
  } names[] = {{"portrait", DeviceOrientation::Portrait},
               {"portrait-upside-down", DeviceOrientation::PortraitUpsideDown},
               {"landscape-left", DeviceOrientation::LandscapeLeft},
               {"landscape-right", DeviceOrientation::LandscapeRight},
               {"face-up", DeviceOrientation::FaceUp},
               {"face-down", DeviceOrientation::FaceDown}};
  for (auto& n : names)
    if (std::strcmp(n.name, name) == 0) {
      out = n.value;
      return true;
    }
  return false;
}

}  // namespace rehearse
