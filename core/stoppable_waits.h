#pragma once
// The waits a user may give up on from the loading panel: pages and documents, never a save or
// an upload. Stopping ends each wait as if no reply had come, so the step that waited goes on
// as after no connection and the user is back on the panel the request came from; a reply
// that comes later finds its wait over and is dropped.
#include <functional>
#include <string>
#include <vector>

#include "core/request_outcome.h"
#include "engine/step.h"

namespace rehearse {

class StoppableWaits {
 public:
  // What the stopped request's step is told.
  static constexpr const char* stoppedText = "The user stopped waiting for the reply";

  // A request's reply: stopping completes it with a failure that says so.
  void add(Completion<Reply> pending);
  // Anything else the user waits for: `waiting` says whether it still is, `stop` gives up.
  void add(std::function<bool()> waiting, std::function<void()> stop);

  bool any();
  void stopAll();

 private:
  struct Wait {
    std::function<bool()> waiting;
    std::function<void()> stop;
  };
  std::vector<Wait> waits_;
};

}  // namespace rehearse
