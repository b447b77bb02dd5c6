#pragma once
// The phone-VR runtime of the desktop app. Without a viewer the head turns by mouse drag and
// the arrow keys, a click, a tap or the space bar is the viewer's trigger, and the overlay
// (drawn by the window's VR view) has a close and a gear control. The viewer's parameters
// are kept in the data folder; the scan is the VR view's small overlay listing the viewers
// this runtime knows. Nothing here includes Qt: the window hands its input over.
#include <filesystem>
#include <optional>

#include "platform/xr.h"
#include "runtime/qt/viewer_parameters.h"

namespace rehearse {

struct CanvasGeometry;
class PendingCallbacks;

class QtXr : public XrRuntime {
 public:
  QtXr(PendingCallbacks& pending, std::filesystem::path dataFolder, const CanvasGeometry& screen);

  void initializeLoader(std::function<void()> done) override;
  bool hasActiveLoader() const override { return active_; }
  bool initializationComplete() const override { return active_; }
  void startSubsystems() override;
  // A new visit starts facing ahead: the head kept from the last one would turn the next
  // room's recentring away from where the user looks.
  void stopSubsystems() override {
    running_ = false;
    yaw_ = pitch_ = 0;
  }
  void deinitializeLoader() override {
    active_ = false;
    stopSubsystems();
  }
  bool subsystemsRunning() const override { return running_; }

  bool hasSavedDeviceParameters() const override;
  void scanDeviceParameters() override { scanning_ = true; }
  bool hasNewDeviceParameters() const override { return newParameters_; }
  void reloadDeviceParameters() override;

  bool closeButtonPressed() const override { return close_; }
  bool gearButtonPressed() const override { return gear_; }
  bool triggerPressed() const override { return trigger_; }
  // The window's size is read whenever the view is asked for.
  void updateScreenParameters() override {}
  XrView view() const override;

  // The viewer draws in landscape only: called when the subsystems start.
  std::function<void()> onStarted;

  // ---- the desktop viewer's input, from the window and the automation mode ----
  void turnHead(float yawDegrees, float pitchDegrees);
  void setHead(float yawDegrees, float pitchDegrees);
  void pressClose() { pendingClose_ = true; }
  void pressGear() { pendingGear_ = true; }
  void pullTrigger() { pendingTrigger_ = true; }
  // The scan overlay is up until a viewer is picked.
  bool scanning() const { return scanning_; }
  void pickViewer(const ViewerProfile& profile);
  const ViewerProfile& viewer() const { return viewer_; }
  // Before each frame: presses made since the last one become this frame's.
  void nextFrame();

 private:
  PendingCallbacks& pending_;
  std::filesystem::path file_;
  const CanvasGeometry& screen_;
  ViewerProfile viewer_;
  float yaw_ = 0, pitch_ = 0;
  bool active_ = false, running_ = false, scanning_ = false, newParameters_ = false;
  bool pendingClose_ = false, pendingGear_ = false, pendingTrigger_ = false;
  bool close_ = false, gear_ = false, trigger_ = false;
};

}  // namespace rehearse
