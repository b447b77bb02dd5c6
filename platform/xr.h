#pragma once
// The phone-VR runtime: a loader that is initialised and deinitialised, subsystems that are
// started and stopped, the viewer's parameters (the lenses of the head-mounted viewer the
// phone sits in), the overlay's close, gear and trigger, and the head pose.
#include <functional>

#include "platform/geometry.h"

namespace rehearse {

// What the viewer shows while XR runs.
struct XrView {
  Vec3 headRotation;  // Euler degrees as the 3D nodes read them: pitch, yaw, roll
  float fieldOfView = 60;  // vertical, per eye, degrees
  float eyeAspect = 1;     // width over height of one eye's half of the screen
  float eyeSeparation = 0.064f;  // scene units between the eyes
};

class XrRuntime {
 public:
  virtual ~XrRuntime() = default;

  // Initialisation takes time; done is called between frames whether it worked or not.
  virtual void initializeLoader(std::function<void()> done) = 0;
  // Set by an initialisation that worked, until deinitialisation.
  virtual bool hasActiveLoader() const = 0;
  virtual bool initializationComplete() const = 0;
  virtual void startSubsystems() = 0;
  virtual void stopSubsystems() = 0;
  virtual void deinitializeLoader() = 0;
  virtual bool subsystemsRunning() const = 0;

  // The viewer's parameters: kept by the runtime, set by its own scan screen.
  virtual bool hasSavedDeviceParameters() const = 0;
  virtual void scanDeviceParameters() = 0;
  virtual bool hasNewDeviceParameters() const = 0;
  virtual void reloadDeviceParameters() = 0;

  // The overlay: each reads true for the one frame after the press.
  virtual bool closeButtonPressed() const = 0;
  virtual bool gearButtonPressed() const = 0;
  virtual bool triggerPressed() const = 0;
  // The screen may have turned or changed size since the last frame.
  virtual void updateScreenParameters() = 0;

  virtual XrView view() const = 0;
};

}  // namespace rehearse
