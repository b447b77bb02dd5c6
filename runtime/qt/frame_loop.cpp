#include "runtime/qt/frame_loop.h"

#include <algorithm>
#include <cmath>

namespace rehearse {

namespace {
// Like a game engine's maximum delta: after a stall (a debugger, a slow page) time moves on
// by at most this much in one frame.
constexpr double longestFrame = 1.0 / 3;
}  // namespace

FrameLoop::FrameLoop(std::function<void(double)> step) : step_(std::move(step)) {
  timer_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { tick(); });
}

void FrameLoop::start(double refreshRate) {
  clock_.start();
  last_ = 0;
  double rate = refreshRate >= 20 ? refreshRate : 60;
  timer_.start(int(std::lround(1000 / rate)));
}

void FrameLoop::tick() {
  // A nested event loop (a library waiting, a dialog) must not start a frame inside a frame.
  if (inFrame_) return;
  inFrame_ = true;
  double now = this->now();
  double dt = std::clamp(now - last_, 0.0, longestFrame);
  last_ = now;
  step_(dt);
  inFrame_ = false;
}

}  // namespace rehearse
