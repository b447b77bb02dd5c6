/*
 * Keeps coroutine handles by id and resumes them when the frame loop calls resumeReady(). A step
 * is enrolled before it first runs; a wait then puts its id on a timer and a completion puts it on
 * the ready list. Time is read through a pointer to a clock that this code never advances.
 */
#include "engine/step.h"

#include <algorithm>
#include <limits>
#include <string>

#include "engine/log.h"

namespace rehearse {

void StepPromiseBase::unhandled_exception() {
  if (parent) {
    exception = std::current_exception();
    return;
  }
  // Rethrown so that the handlers can pick the message by type.
  try {
    throw;
  } catch (const std::exception& e) {
    log::error(std::string("A step failed: ") + e.what());
  } catch (...) {
    log::error("A step failed with an unknown exception.");
  }
}

void enrollStep(StepPromiseBase& promise, std::coroutine_handle<> handle, Scheduler& scheduler) {
  promise.scheduler = &scheduler;
  promise.id = scheduler.enroll(handle);
}

void withdrawStep(StepPromiseBase& promise) {
  if (promise.scheduler) promise.scheduler->withdraw(promise.id);
}

void Wait::suspendUntil(StepPromiseBase& promise) const {
  promise.scheduler->wakeAt(promise.id, promise.scheduler->now() + seconds);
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
  // Both lists are emptied of due steps before anything resumes, so a step that waits zero seconds
  // again cannot keep this call looping.
  std::vector<StepId> due = std::move(ready_);
  ready_.clear();
  std::vector<Timer> later;
  std::vector<Timer> expired;
  for (const Timer& t : timers_) (t.time <= now + slack ? expired : later).push_back(t);
  timers_ = std::move(later);
  // A stable sort, so waits that end at the same time resume in the order they were made.
  std::stable_sort(expired.begin(), expired.end(),
                   [](const Timer& a, const Timer& b) { return a.time < b.time; });
  for (const Timer& t : expired) due.push_back(t.id);

  for (StepId id : due) {
    // A resumed step may enroll or withdraw others and so shift live_, hence a new lookup for each
    // id.
    auto it = std::find_if(live_.begin(), live_.end(), [id](auto& entry) { return entry.first == id; });
    if (it == live_.end()) continue;  // destroyed since it was woken
    it->second.resume();
  }
}

std::size_t Scheduler::liveCount() const { return live_.size(); }

double Scheduler::nextResume() const {
  if (!ready_.empty()) return *clock_;
  double next = std::numeric_limits<double>::infinity();
  for (const Timer& t : timers_) next = std::min(next, t.time);
  return next;
}

}  // namespace rehearse
