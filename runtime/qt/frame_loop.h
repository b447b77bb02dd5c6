#pragma once
// Calls the frame step once per display frame, with the real time since the last one, while
// anything needs frames. On a desktop the refresh comes from a precise timer at the screen's
// refresh rate; a slow frame is followed at once by the next, never by a burst of catch-up
// frames. The step returns the seconds until it needs the next frame (rest_rule.h): a wait
// past the next refresh puts the loop to sleep until then, or until wake() or an input event
// of the application (a key, the pointer, a touch, a resize, a change of focus) comes.
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>

namespace rehearse {

class FrameLoop : public QObject {
 public:
  explicit FrameLoop(std::function<double(double dt)> step);
  ~FrameLoop() override;
  void start(double refreshRate);
  void stop() { timer_.stop(); }
  // Something the next frame should see arrived: the frames go on at once.
  void wake();
  // Seconds since start().
  double now() const { return clock_.isValid() ? clock_.nsecsElapsed() / 1e9 : 0; }
  bool sleeping() const { return sleeping_; }
  // Called as the loop goes to sleep, with the seconds it was awake before.
  std::function<void(double awake)> onSleep;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void tick();
  void schedule(double wait);

  std::function<double(double)> step_;
  QTimer timer_;
  QElapsedTimer clock_;
  int refreshMs_ = 16;
  double last_ = 0;
  bool inFrame_ = false;
  bool sleeping_ = false;
  double sleptFrom_ = 0;
  double awakeFrom_ = 0;
};

}  // namespace rehearse
