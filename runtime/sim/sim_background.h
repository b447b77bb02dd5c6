#pragma once
// Background work on the simulated runtime: the work runs at once, on the calling thread, so
// that tests stay deterministic; its `done` waits for the next delivery (the harness delivers
// at the start of every frame), so a result reaches the engine a frame after it was asked
// for, as it does on a real thread.
#include <functional>
#include <vector>

#include "platform/background.h"

namespace rehearse {

class SimBackground : public Background {
 public:
  void run(std::function<void()> work, std::function<void()> done) override;
  // Runs the `done` calls of the work handed over before this call.
  void deliver();
  std::size_t pending() const { return owed_.size(); }

 private:
  std::vector<std::function<void()>> owed_;
};

}  // namespace rehearse
