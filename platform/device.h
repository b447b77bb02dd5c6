#pragma once
// The phone itself: orientation, screen, platform kind, network, identity, permissions and
// the app's persistent data and cache folders.
#include <cstdint>
#include <filesystem>
#include <string>

namespace rehearse {

enum class ScreenOrientation { Portrait, LandscapeLeft, LandscapeRight, PortraitUpsideDown, AutoRotation };
enum class DeviceOrientation { Unknown, Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, FaceUp, FaceDown };
enum class PlatformKind { Android, IPhone, Other };

class Device {
 public:
  virtual ~Device() = default;

  virtual PlatformKind platformKind() const = 0;
  virtual std::string deviceUniqueIdentifier() const = 0;
  virtual bool networkReachable() const = 0;

  virtual ScreenOrientation screenOrientation() const = 0;
  virtual void setScreenOrientation(ScreenOrientation orientation) = 0;
  virtual DeviceOrientation deviceOrientation() const = 0;

  // Keeps the screen on while the app runs (the phone's sleep time-out set to "never").
  virtual void setKeepAwake(bool keepAwake) = 0;
  virtual float brightness() const = 0;
  virtual void setBrightness(float brightness) = 0;

  virtual bool hasPermission(const std::string& permission) const = 0;
  virtual void requestPermission(const std::string& permission) = 0;

  // The back key on the first panel: the app leaves the screen and keeps running.
  virtual void moveToBackground() = 0;

  // How far the phone's local time is ahead of UTC, in seconds, at the instant given in
  // seconds since 1970 (UTC): the time zone's offset then, summer time included.
  virtual int utcOffsetAt(std::int64_t utcSeconds) const = 0;

  // The app's private folder that survives restarts.
  virtual std::filesystem::path persistentDataPath() const = 0;
  // The app's private folder for what it may lose (scratch files); it may not exist yet.
  virtual std::filesystem::path cachePath() const = 0;
};

}  // namespace rehearse
