#pragma once
// Work that would hold up a frame (decoding a large picture) runs away from the UI thread.
// `work` runs on a thread of the runtime's and may touch only what it owns or shares by
// value; `done` runs afterwards on the UI thread, between frames, never in the frame that
// handed the work over. A runtime that is shut down waits for the work it started and drops
// the `done` calls still owed.
#include <functional>

namespace rehearse {

class Background {
 public:
  virtual ~Background() = default;
  virtual void run(std::function<void()> work, std::function<void()> done) = 0;
};

}  // namespace rehearse
