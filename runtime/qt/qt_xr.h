#pragma once
// The phone-VR runtime on a desktop: there is no viewer, so initialisation always succeeds
// and the overlay's buttons are never pressed; the VR scenes still run, drawn flat.
#include "platform/xr.h"

namespace rehearse {

class PendingCallbacks;

class QtXr : public XrRuntime {
 public:
  explicit QtXr(PendingCallbacks& pending) : pending_(pending) {}
  void initializeLoader(std::function<void(bool ok)> done) override;
  void deinitializeLoader() override { initialized_ = running_ = false; }
  void startSubsystems() override { running_ = initialized_; }
  void stopSubsystems() override { running_ = false; }
  bool loaderInitialized() const override { return initialized_; }
  bool subsystemsRunning() const override { return running_; }
  bool closeButtonPressed() override { return false; }
  bool gearButtonPressed() override { return false; }
  bool triggerPressed() override { return false; }
  void showDeviceParamsDialog() override {}

 private:
  PendingCallbacks& pending_;
  bool initialized_ = false, running_ = false;
};

}  // namespace rehearse
