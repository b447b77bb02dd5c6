#pragma once
// Background work on a pool of threads of its own. A finished job's `done` is handed to the
// pending queue on the UI thread, so it reaches the engine between frames like a reply. The
// destructor waits for running work and drops the `done` calls still owed, so no job outlives
// the platform it would report to.
#include <QObject>
#include <QThreadPool>
#include <cstdint>
#include <functional>
#include <map>

#include "platform/background.h"

namespace rehearse {

class PendingCallbacks;

class QtBackground : public Background {
 public:
  explicit QtBackground(PendingCallbacks& pending);
  ~QtBackground() override;

  void run(std::function<void()> work, std::function<void()> done) override;

 private:
  PendingCallbacks& pending_;
  // Receives the finished jobs' numbers on the UI thread; numbers still queued when it goes
  // are dropped with it.
  QObject inbox_;
  QThreadPool pool_;
  // The `done` calls, kept on the UI thread: a job's thread touches only its work.
  std::map<std::uint64_t, std::function<void()>> owed_;
  std::uint64_t next_ = 0;
};

}  // namespace rehearse
