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
  std::filesystem::path persistentDataPath() const override { return dataPath_; }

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
};

class SimXr : public XrRuntime {
 public:
  // What the app asked of the runtime, in order: "initialize", "deinitialize", "start", "stop".
  std::vector<std::string> calls;
  bool initializeSucceeds = true;
  bool closePressed = false, gearPressed = false, trigger = false;

  void initializeLoader(std::function<void(bool)> done) override;
  void deinitializeLoader() override;
  void startSubsystems() override;
  void stopSubsystems() override;
  bool loaderInitialized() const override { return initialized_; }
  bool subsystemsRunning() const override { return running_; }
  bool closeButtonPressed() override { return std::exchange(closePressed, false); }
  bool gearButtonPressed() override { return std::exchange(gearPressed, false); }
  bool triggerPressed() override { return std::exchange(trigger, false); }
  void showDeviceParamsDialog() override { calls.push_back("deviceParams"); }

  // Completes pending initialisations; the harness calls it at the start of each frame.
  void deliver();

 private:
  bool initialized_ = false, running_ = false;
  std::vector<std::function<void(bool)>> pending_;
};

}  // namespace rehearse
