#pragma once
// The phone on a desktop: the platform kind is Other, the orientation belongs to a simulated
// phone that keyboard shortcuts turn, the id is kept in the data folder, reachability comes
// from Qt's network information where the system offers it.
#include <QObject>
#include <cstdint>
#include <filesystem>
#include <functional>

#include "platform/device.h"
#include "runtime/qt/rules/phone_orientation.h"

namespace rehearse {

class QtDevice : public Device {
 public:
  explicit QtDevice(std::filesystem::path dataFolder);
  ~QtDevice() override;

  // Called when what the screen shows turned between portrait and landscape.
  std::function<void()> onScreenTurned;
  // The window leaves the screen (minimised on a desktop).
  std::function<void()> onMoveToBackground;
  PhoneOrientation& orientation() { return orientation_; }
  void setDeviceOrientation(DeviceOrientation orientation);

  PlatformKind platformKind() const override { return PlatformKind::Other; }
  std::string deviceUniqueIdentifier() const override { return deviceId_; }
  bool networkReachable() const override;
  ScreenOrientation screenOrientation() const override { return orientation_.screen(); }
  void setScreenOrientation(ScreenOrientation orientation) override;
  DeviceOrientation deviceOrientation() const override { return orientation_.device(); }
  void setKeepAwake(bool keepAwake) override;
  // A desktop leaves the brightness of its monitor to the person; the value is kept.
  float brightness() const override { return brightness_; }
  void setBrightness(float brightness) override { brightness_ = brightness; }
  // Desktop programs hold no runtime permissions: everything counts as granted.
  bool hasPermission(const std::string&) const override { return true; }
  void requestPermission(const std::string&) override {}
  void moveToBackground() override {
    if (onMoveToBackground) onMoveToBackground();
  }
  int utcOffsetAt(std::int64_t utcSeconds) const override;
  std::filesystem::path persistentDataPath() const override { return dataFolder_; }
  std::filesystem::path cachePath() const override;

 private:
  void changed(bool wasLandscape);

  std::filesystem::path dataFolder_;
  std::string deviceId_;
  PhoneOrientation orientation_;
  float brightness_ = 1;
  bool keepAwake_ = false;
  std::uint32_t inhibitCookie_ = 0;
};

}  // namespace rehearse
