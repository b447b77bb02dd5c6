#include "engine/step.h"

#include <algorithm>
#include <string>

#include "engine/log.h"

namespace rehearse {

// An exception that escapes a step ends that step alone; the frame loop goes on.
void Step::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    log::error(std::string("A step failed: ") + e.what());
  } catch (...) {
    log::error("A step failed with an unknown exception.");
  }
}

Step::Step(Step&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}

Step& Step::operator=(Step&& other) noexcept {
  if (this != &other) {
    reset();
    handle_ = std::exchange(other.handle_, {});
  }
  return *this;
}

Step::~Step() { reset(); }

void Step::reset() {
  if (!handle_) return;
  if (auto* scheduler = handle_.promise().scheduler) scheduler->withdraw(handle_.promise().id);
  handle_.destroy();
  handle_ = {};
}

void Step::begin(Scheduler& scheduler) {
  if (!handle_ || handle_.promise().scheduler) return;
  handle_.promise().scheduler = &scheduler;
  handle_.promise().id = scheduler.enroll(handle_);
  handle_.resume();
}

std::coroutine_handle<> Step::await_suspend(std::coroutine_handle<promise_type> parent) {
  auto& scheduler = *parent.promise().scheduler;
  handle_.promise().scheduler = &scheduler;
  handle_.promise().id = scheduler.enroll(handle_);
  handle_.promise().parent = parent;
  return handle_;
}

void Wait::await_suspend(std::coroutine_handle<Step::promise_type> h) const {
  auto& scheduler = *h.promise().scheduler;
  scheduler.wakeAt(h.promise().id, scheduler.now() + seconds);
}

StepId Scheduler::enroll(std::coroutine_handle<> handle) {
  StepId id = next_++;
  live_.emplace_back(id, handle);
  return id;
}

void Scheduler::withdraw(StepId id) {
  std::erase_if(live_, [id](auto& entry) { return entry.first == id; });
  std::erase_if(timers_, [id](const Timer& t) { return t.id == id; });
  std::erase(ready_, id);
}

void Scheduler::wakeAt(StepId id, double time) { timers_.push_back({id, time}); }

void Scheduler::wake(StepId id) { ready_.push_back(id); }

void Scheduler::resumeReady() {
  // Frame times add up in binary fractions: 12 frames of 1/60 s may sum to a hair under
  // 0.2 s. A wait counts as elapsed within a microsecond of its time.
  constexpr double slack = 1e-6;
  const double now = *clock_;
  std::vector<StepId> due = std::move(ready_);
  ready_.clear();
  std::vector<Timer> later;
  std::vector<Timer> expired;
  for (const Timer& t : timers_) (t.time <= now + slack ? expired : later).push_back(t);
  timers_ = std::move(later);
  std::stable_sort(expired.begin(), expired.end(),
                   [](const Timer& a, const Timer& b) { return a.time < b.time; });
  for (const Timer& t : expired) due.push_back(t.id);

  for (StepId id : due) {
    auto it = std::find_if(live_.begin(), live_.end(), [id](auto& entry) { return entry.first == id; });
    if (it == live_.end()) continue;  // destroyed since it was woken
    it->second.resume();
  }
}

std::size_t Scheduler::liveCount() const { return live_.size(); }

}  // namespace rehearse
