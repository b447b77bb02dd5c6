#include "runtime/qt/qt_xr.h"

#include <algorithm>
#include <utility>

#include "engine/log.h"
#include "runtime/qt/canvas_geometry.h"
#include "runtime/qt/pending_callbacks.h"

namespace rehearse {

QtXr::QtXr(PendingCallbacks& pending, std::filesystem::path dataFolder, const CanvasGeometry& screen)
    : pending_(pending), file_(viewerParametersFile(dataFolder)), screen_(screen), viewer_(viewerProfiles().front()) {
  if (auto saved = readViewerParameters(file_)) viewer_ = *saved;
}

// Initialisation completes between frames, as a viewer SDK's would.
void QtXr::initializeLoader(std::function<void()> done) {
  pending_.post([this, done = std::move(done)] {
    active_ = true;
    done();
  });
}

void QtXr::startSubsystems() {
  running_ = active_;
  if (running_ && onStarted) onStarted();
}

bool QtXr::hasSavedDeviceParameters() const { return readViewerParameters(file_).has_value(); }

void QtXr::reloadDeviceParameters() {
  if (auto saved = readViewerParameters(file_)) viewer_ = *saved;
  newParameters_ = false;
}

void QtXr::pickViewer(const ViewerProfile& profile) {
  scanning_ = false;
  if (!writeViewerParameters(file_, profile)) log::error("viewer: cannot write " + file_.string());
  newParameters_ = true;
  // The runtime uses what was picked at once; the app's reload only confirms it.
  viewer_ = profile;
}

// Each eye has half of the window, whose size is read when the view is asked for.
XrView QtXr::view() const {
  float eyeAspect = float(screen_.pixelWidth) / 2 / float(std::max(1, screen_.pixelHeight));
  return {{pitch_, yaw_, 0}, viewer_.fieldOfView, eyeAspect, viewer_.eyeSeparation};
}

void QtXr::turnHead(float yaw, float pitch) { setHead(yaw_ + yaw, pitch_ + pitch); }

void QtXr::setHead(float yaw, float pitch) {
  yaw_ = yaw;
  // A neck turns a little short of straight up and down.
  pitch_ = std::clamp(pitch, -89.0f, 89.0f);
}

void QtXr::nextFrame() {
  close_ = std::exchange(pendingClose_, false);
  gear_ = std::exchange(pendingGear_, false);
  // The trigger is the viewer's; while the scan overlay is up a click is the overlay's.
  trigger_ = std::exchange(pendingTrigger_, false) && !scanning_;
}

}  // namespace rehearse
