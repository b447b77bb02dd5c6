#include "runtime/qt/frame_loop.h"

#include <QCoreApplication>
#include <QEvent>
#include <cmath>

#include "runtime/qt/rules/rest_rule.h"

namespace rehearse {

namespace {
// Like a game engine's maximum delta: after a stall (a debugger, a slow page) time moves on
// by at most this much in one frame.
constexpr double longestFrame = 1.0 / 3;

bool isInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::ApplicationStateChange:
    case QEvent::OrientationChange:
      return true;
    default:
      return false;
  }
}
}  // namespace

FrameLoop::FrameLoop(std::function<double(double)> step) : step_(std::move(step)) {
  timer_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { tick(); });
  if (auto* app = QCoreApplication::instance()) app->installEventFilter(this);
}

FrameLoop::~FrameLoop() {
  if (auto* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

void FrameLoop::start(double refreshRate) {
  clock_.start();
  last_ = 0;
  awakeFrom_ = 0;
  sleeping_ = false;
  double rate = refreshRate >= 20 ? refreshRate : 60;
  refreshMs_ = int(std::lround(1000 / rate));
  // The first frame at once: the window is up, and a refresh's wait would only put off the
  // first scene's picture and everything that counts from it.
  timer_.start(0);
}

bool FrameLoop::eventFilter(QObject*, QEvent* event) {
  if (isInput(event->type())) wake();
  return false;
}

void FrameLoop::wake() {
  if (!sleeping_ || !clock_.isValid()) return;
  timer_.start(0);
}

void FrameLoop::tick() {
  // A nested event loop (a library waiting, a dialog) must not start a frame inside a frame.
  if (inFrame_) return;
  inFrame_ = true;
  double now = this->now();
  double dt = frameDelta(now - last_, sleeping_ ? now - sleptFrom_ : 0, longestFrame);
  last_ = now;
  if (sleeping_) awakeFrom_ = now;
  sleeping_ = false;
  schedule(step_(dt));
  inFrame_ = false;
}

void FrameLoop::schedule(double wait) {
  if (wait * 1000 < refreshMs_) {
    if (timer_.interval() != refreshMs_ || !timer_.isActive()) timer_.start(refreshMs_);
    return;
  }
  sleeping_ = true;
  sleptFrom_ = now();
  if (onSleep) onSleep(sleptFrom_ - awakeFrom_);
  if (std::isinf(wait)) timer_.stop();
  else timer_.start(int(std::ceil(wait * 1000)));
}

}  // namespace rehearse
