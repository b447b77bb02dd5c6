/*
 * Does work immediately but holds back its callback; one queued during a delivery waits for the
 * next.
 */
#include "runtime/sim/sim_background.h"

namespace rehearse {

void SimBackground::run(std::function<void()> work, std::function<void()> done) {
  work();
  owed_.push_back(std::move(done));
}

void SimBackground::deliver() {
  auto due = std::move(owed_);
  owed_.clear();
  for (auto& done : due) done();
}

}  // namespace rehearse
