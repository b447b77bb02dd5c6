#include "engine/component.h"

#include "engine/runtime.h"

namespace rehearse {

Runtime& Component::runtime() const { return object_->runtime(); }

double Component::restsUntil() const {
  return ownUpdate_ || ownGui_ ? 0 : restsForGood;
}

void Component::start(Step<> step) {
  pruneSteps();
  steps_.push_back(std::move(step));
  // The step may start further steps of this component while it runs and so move its own
  // slot in steps_; that is harmless, since begin() touches nothing after resuming.
  steps_.back().begin(runtime().scheduler());
}

void Component::pruneSteps() {
  std::erase_if(steps_, [](const Step<>& s) { return s.done(); });
}

void Component::setEnabled(bool enabled) {
  enabled_ = enabled;
  syncOpen();
}

bool Component::open() const {
  return enabled_ && object_->activeInHierarchy() && !object_->markedInHierarchy();
}

// A component that has not been opened yet hears nothing here: its first onEnable comes
// with its start.
void Component::syncOpen() {
  if (!started_ && !toldOpen_) return;
  const bool now = open();
  if (now == toldOpen_) return;
  toldOpen_ = now;
  if (now)
    onEnable();
  else
    onDisable();
}

}  // namespace rehearse
