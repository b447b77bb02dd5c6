#pragma once
// Calls the frame step once per display frame, with the real time since the last one. On a
// desktop the refresh comes from a precise timer at the screen's refresh rate; a slow frame
// is followed at once by the next, never by a burst of catch-up frames.
#include <QElapsedTimer>
#include <QTimer>
#include <functional>

namespace rehearse {

class FrameLoop {
 public:
  explicit FrameLoop(std::function<void(double dt)> step);
  void start(double refreshRate);
  void stop() { timer_.stop(); }
  // Seconds since start().
  double now() const { return clock_.isValid() ? clock_.nsecsElapsed() / 1e9 : 0; }

 private:
  void tick();

  std::function<void(double)> step_;
  QTimer timer_;
  QElapsedTimer clock_;
  double last_ = 0;
  bool inFrame_ = false;
};

}  // namespace rehearse
