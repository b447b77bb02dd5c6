/*
 * Keeps a pair of callbacks for each wait, one telling whether it is still on and one ending it.
 * Finished entries are dropped only when a wait is added or the list is queried.
 */
#include "core/stoppable_waits.h"

#include <algorithm>

namespace rehearse {

void StoppableWaits::add(Completion<Reply> pending) {
  add([pending] { return !pending.done(); },
      [pending]() mutable {
        Reply stopped;
        stopped.errorText = stoppedText;
        pending.complete(std::move(stopped));
      });
}

void StoppableWaits::add(std::function<bool()> waiting, std::function<void()> stop) {
  std::erase_if(waits_, [](const Wait& w) { return !w.waiting(); });
  waits_.push_back({std::move(waiting), std::move(stop)});
}

bool StoppableWaits::any() {
  std::erase_if(waits_, [](const Wait& w) { return !w.waiting(); });
  return !waits_.empty();
}

void StoppableWaits::stopAll() {
  // A stop may start another wait: only those on the list now are stopped.
  auto stopping = std::exchange(waits_, {});
  // Asked again here, because an earlier stop in this loop may have ended this wait.
  for (Wait& w : stopping)
    if (w.waiting()) w.stop();
}

}  // namespace rehearse
