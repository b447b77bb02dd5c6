#include "runtime/qt/qt_device.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDateTime>
#include <QTimeZone>
#include <QNetworkInformation>
#include <QStandardPaths>

#include "runtime/qt/rules/device_id.h"

namespace rehearse {

namespace {
// The freedesktop screen saver interface; absent on headless machines, where there is no
// screen to keep awake.
QDBusInterface* screenSaver() {
  static QDBusInterface* iface = [] {
    auto bus = QDBusConnection::sessionBus();
    return bus.isConnected() ? new QDBusInterface("org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                                                  "org.freedesktop.ScreenSaver", bus)
                             : nullptr;
  }();
  return iface && iface->isValid() ? iface : nullptr;
}
}  // namespace

QtDevice::QtDevice(std::filesystem::path dataFolder)
    : dataFolder_(std::move(dataFolder)), deviceId_(loadOrCreateDeviceId(dataFolder_)) {
  QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
}

QtDevice::~QtDevice() { setKeepAwake(false); }

std::filesystem::path QtDevice::cachePath() const {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
  return folder.isEmpty() ? dataFolder_ / "cache" : std::filesystem::path(folder.toStdString());
}

bool QtDevice::networkReachable() const {
  auto* info = QNetworkInformation::instance();
  // Without a backend nothing is known; the service on loopback is always there.
  return !info || info->reachability() != QNetworkInformation::Reachability::Disconnected;
}

void QtDevice::setScreenOrientation(ScreenOrientation orientation) {
  bool was = orientation_.landscape();
  orientation_.request(orientation);
  changed(was);
}

void QtDevice::setDeviceOrientation(DeviceOrientation orientation) {
  bool was = orientation_.landscape();
  orientation_.setDevice(orientation);
  changed(was);
}

void QtDevice::changed(bool wasLandscape) {
  if (wasLandscape != orientation_.landscape() && onScreenTurned) onScreenTurned();
}

void QtDevice::setKeepAwake(bool keepAwake) {
  if (keepAwake == keepAwake_) return;
  keepAwake_ = keepAwake;
  auto* saver = screenSaver();
  if (!saver) return;
  if (keepAwake) {
    QDBusReply<uint> cookie = saver->call("Inhibit", "Rehearse", "practice in progress");
    inhibitCookie_ = cookie.isValid() ? cookie.value() : 0;
  } else if (inhibitCookie_) {
    saver->call("UnInhibit", inhibitCookie_);
    inhibitCookie_ = 0;
  }
}

// The zone the system is set to (TZ, else /etc/localtime), read at each call, so a change of
// zone while the app runs shows in the next date it writes.
int QtDevice::utcOffsetAt(std::int64_t utcSeconds) const {
  return QTimeZone::systemTimeZone().offsetFromUtc(QDateTime::fromSecsSinceEpoch(utcSeconds, QTimeZone::utc()));
}

}  // namespace rehearse
