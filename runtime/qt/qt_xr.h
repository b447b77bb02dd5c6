#pragma once
// The phone-VR runtime on a desktop: initialisation always succeeds; the VR scenes still run.
#include "platform/xr.h"

namespace rehearse {

class PendingCallbacks;

class QtXr : public XrRuntime {
 public:
  explicit QtXr(PendingCallbacks& pending) : pending_(pending) {}
  void initializeLoader(std::function<void()> done) override;
  bool hasActiveLoader() const override { return initialized_; }
  bool initializationComplete() const override { return initialized_; }
  void startSubsystems() override { running_ = initialized_; }
  void stopSubsystems() override { running_ = false; }
  void deinitializeLoader() override { initialized_ = running_ = false; }
  bool subsystemsRunning() const override { return running_; }
  bool hasSavedDeviceParameters() const override { return true; }
  void scanDeviceParameters() override {}
  bool hasNewDeviceParameters() const override { return false; }
  void reloadDeviceParameters() override {}
  bool closeButtonPressed() const override { return false; }
  bool gearButtonPressed() const override { return false; }
  bool triggerPressed() const override { return false; }
  void updateScreenParameters() override {}
  XrView view() const override { return {}; }

 private:
  PendingCallbacks& pending_;
  bool initialized_ = false, running_ = false;
};

}  // namespace rehearse
