#pragma once
// Work that Qt's signals hand to the app, held until the frame driver runs it between two
// frames. Qt can deliver a signal inside a nested event loop (a dialog, a wait in a library),
// which may be in the middle of a frame; queueing keeps every completion and page event on
// the engine's side of the frame boundary. UI thread only.
#include <functional>
#include <vector>

namespace rehearse {

class PendingCallbacks {
 public:
  void post(std::function<void()> callback) {
    queue_.push_back(std::move(callback));
    wake();
  }
  // Something outside the queue changed that the next frame should see (a video's new
  // picture).
  void wake() {
    if (onPost) onPost();
  }
  // The frame loop's wake-up, so that a sleeping loop runs the queue at once.
  std::function<void()> onPost;
  // Runs what was posted before the call; what those callbacks post waits for the next drain,
  // so one reply cannot starve the frame.
  void drain() {
    auto batch = std::move(queue_);
    queue_.clear();
    for (auto& callback : batch) callback();
  }
  bool empty() const { return queue_.empty(); }

 private:
  std::vector<std::function<void()>> queue_;
};

}  // namespace rehearse
