#include "engine/component.h"

#include "engine/runtime.h"

namespace rehearse {

Runtime& Component::runtime() const { return object_->runtime(); }

void Component::start(Step step) {
  pruneSteps();
  steps_.push_back(std::move(step));
  // The step may start further steps of this component while it runs and so move its own
  // slot in steps_; that is harmless, since begin() touches nothing after resuming.
  steps_.back().begin(runtime().scheduler());
}

void Component::pruneSteps() {
  std::erase_if(steps_, [](const Step& s) { return s.done(); });
}

}  // namespace rehearse
