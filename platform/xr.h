#pragma once
// The phone-VR runtime: a loader that is initialised and deinitialised, and subsystems that
// are started and stopped, plus the viewer overlay's buttons.
#include <functional>

namespace rehearse {

class XrRuntime {
 public:
  virtual ~XrRuntime() = default;
  // Initialisation takes time; done is called between frames with the result.
  virtual void initializeLoader(std::function<void(bool ok)> done) = 0;
  virtual void deinitializeLoader() = 0;
  virtual void startSubsystems() = 0;
  virtual void stopSubsystems() = 0;
  virtual bool loaderInitialized() const = 0;
  virtual bool subsystemsRunning() const = 0;

  // The viewer overlay: each call returns true once per press.
  virtual bool closeButtonPressed() = 0;
  virtual bool gearButtonPressed() = 0;
  virtual bool triggerPressed() = 0;
  virtual void showDeviceParamsDialog() = 0;
};

}  // namespace rehearse
