#pragma once
// The simulated phone: every property a test can set, every request the app makes recorded.
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/browser.h"
#include "platform/device.h"
#include "platform/keyboard.h"
#include "platform/resources.h"
#include "platform/share_sheet.h"
#include "platform/xr.h"

namespace rehearse {

class SimDevice : public Device {
 public:
  explicit SimDevice(std::filesystem::path dataPath) : dataPath_(std::move(dataPath)) {}

  PlatformKind kind = PlatformKind::Other;
  std::string deviceId = "sim-device-0001";
  bool reachable = true;
  ScreenOrientation screen = ScreenOrientation::Portrait;
  DeviceOrientation orientation = DeviceOrientation::Portrait;
  bool keepAwake = false;
  float screenBrightness = 0.5f;
  std::set<std::string> granted;
  std::vector<std::string> permissionRequests;
  std::vector<ScreenOrientation> orientationRequests;
  int movesToBackground = 0;
  // The phone's time zone: its offset from UTC at an instant; UTC unless a test sets one.
  std::function<int(std::int64_t)> utcOffset;

  PlatformKind platformKind() const override { return kind; }
  std::string deviceUniqueIdentifier() const override { return deviceId; }
  bool networkReachable() const override { return reachable; }
  ScreenOrientation screenOrientation() const override { return screen; }
  void setScreenOrientation(ScreenOrientation o) override {
    screen = o;
    orientationRequests.push_back(o);
  }
  DeviceOrientation deviceOrientation() const override { return orientation; }
  void setKeepAwake(bool on) override { keepAwake = on; }
  float brightness() const override { return screenBrightness; }
  void setBrightness(float b) override { screenBrightness = b; }
  bool hasPermission(const std::string& p) const override { return granted.count(p) > 0; }
  void requestPermission(const std::string& p) override { permissionRequests.push_back(p); }
  void moveToBackground() override { ++movesToBackground; }
  int utcOffsetAt(std::int64_t utcSeconds) const override {
    return utcOffset ? utcOffset(utcSeconds) : 0;
  }
  std::filesystem::path persistentDataPath() const override { return dataPath_; }
  std::filesystem::path cachePath() const override { return dataPath_; }

 private:
  std::filesystem::path dataPath_;
};

using SimKeyboard = LatchedKeyboard;

class SimBrowser : public Browser {
 public:
  std::vector<std::string> opened;
  void openURL(const std::string& url) override { opened.push_back(url); }
};

struct SharedFile {
  std::filesystem::path file;
  std::string subject;
  std::string text;
};

class SimShareSheet : public ShareSheet {
 public:
  std::vector<SharedFile> shared;
  void share(const std::filesystem::path& file, const std::string& subject, const std::string& text) override {
    shared.push_back({file, subject, text});
  }
};

// Every path resolves to a small picture of its own, or to a clip of silence, unless the test
// says it is missing; a test puts the clips it cares about in `clips`.
class SimResources : public Resources {
 public:
  std::set<std::string> missing;
  std::vector<std::string> requested;
  std::map<std::string, AudioClipPtr> clips;
  double silenceSeconds = 30;
  TexturePtr picture(const std::string& path) override;
  TexturePtr material(const std::string& path) override { return picture(path); }
  AudioClipPtr audioClip(const std::string& path) override;
  // "sim-video:" and the path.
  std::string videoUrl(const std::string& path) override;
};

// The simulated viewer: tests script the head, the overlay's buttons, the trigger and whether
// initialisation works; every request the app makes is recorded.
class SimXr : public XrRuntime {
 public:
  // In order: "initialize", "start", "stop", "deinitialize", "scan", "reload".
  std::vector<std::string> calls;
  bool initializeSucceeds = true;
  bool savedParameters = true;
  bool newParameters = false;
  XrView pose{{0, 0, 0}, 90, 1, 0.064f};

  // Seen by the app during the next frame only.
  void pressClose() { pendingClose_ = true; }
  void pressGear() { pendingGear_ = true; }
  void pullTrigger() { pendingTrigger_ = true; }
  void look(float yaw, float pitch) { pose.headRotation = {pitch, yaw, 0}; }
  // What the viewer's scan screen does when the user picks a viewer.
  void finishScan() { savedParameters = newParameters = true; }

  void initializeLoader(std::function<void()> done) override;
  bool hasActiveLoader() const override { return active_; }
  bool initializationComplete() const override { return active_; }
  void startSubsystems() override;
  void stopSubsystems() override;
  void deinitializeLoader() override;
  bool subsystemsRunning() const override { return running_; }

  bool hasSavedDeviceParameters() const override { return savedParameters; }
  void scanDeviceParameters() override { calls.push_back("scan"); }
  bool hasNewDeviceParameters() const override { return newParameters; }
  void reloadDeviceParameters() override;

  bool closeButtonPressed() const override { return close_; }
  bool gearButtonPressed() const override { return gear_; }
  bool triggerPressed() const override { return trigger_; }
  void updateScreenParameters() override { ++screenUpdates; }
  int screenUpdates = 0;

  XrView view() const override { return pose; }

  // The harness calls it at the start of each frame: presses become this frame's, and
  // pending initialisations complete.
  void nextFrame();

 private:
  bool active_ = false, running_ = false;
  bool pendingClose_ = false, pendingGear_ = false, pendingTrigger_ = false;
  bool close_ = false, gear_ = false, trigger_ = false;
  std::vector<std::function<void()>> pending_;
};

}  // namespace rehearse
