#pragma once
// Asynchronous steps: C++20 coroutines that a component starts and the frame loop resumes.
//
//   Step<> HomeEvents::signIn() {
//     panelLoading->setActive(true);
//     Reply reply = co_await service.postForm(signInURL, form);
//     panelLoading->setActive(false);
//   }
//   ...
//   start(signIn());
//
// A step may return a value to the step that awaits it (Step<Reply>); an exception that ends
// a child step comes out of its parent's co_await.
//
// A Step is the move-only owner of its coroutine frame: dropping it destroys the suspended
// frame. The component that started a step owns it, so destroying the component cancels
// every step it has pending and nothing ever resumes into a destroyed object.
//
// Steps never resume from inside someone else's call stack: a wait or a completion only
// marks the step ready, and the frame loop resumes it in its resume phase, on the UI thread.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace rehearse {

class Scheduler;

using StepId = std::uint64_t;

// What every step's coroutine frame carries, whatever it returns.
struct StepPromiseBase {
  Scheduler* scheduler = nullptr;
  StepId id = 0;
  // Set when this step runs as the child of another step that awaits it.
  std::coroutine_handle<> parent;
  bool finished = false;
  // An exception that ended a child step, for the parent's co_await to rethrow.
  std::exception_ptr exception;

  std::suspend_always initial_suspend() noexcept { return {}; }
  auto final_suspend() noexcept {
    struct FinalAwaiter {
      StepPromiseBase* self;
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<>) noexcept {
        self->finished = true;
        if (self->parent) return self->parent;
        return std::noop_coroutine();
      }
      void await_resume() noexcept {}
    };
    return FinalAwaiter{this};
  }
  // A child's exception goes to its parent; only the outermost step logs it, and the frame
  // loop goes on.
  void unhandled_exception();
};

template <class T>
struct StepPromise : StepPromiseBase {
  std::optional<T> value;
  void return_value(T v) { value.emplace(std::move(v)); }
  T take() { return std::move(*value); }
};

template <>
struct StepPromise<void> : StepPromiseBase {
  void return_void() {}
  void take() {}
};

// Enrolls a step's frame with the scheduler and forgets it again; one copy for every T.
void enrollStep(StepPromiseBase& promise, std::coroutine_handle<> handle, Scheduler& scheduler);
void withdrawStep(StepPromiseBase& promise);

template <class T = void>
class Step {
 public:
  struct promise_type : StepPromise<T> {
    Step get_return_object() { return Step(std::coroutine_handle<promise_type>::from_promise(*this)); }
  };

  using Handle = std::coroutine_handle<promise_type>;

  Step() = default;
  Step(Step&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Step& operator=(Step&& other) noexcept {
    if (this != &other) {
      reset();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Step(const Step&) = delete;
  Step& operator=(const Step&) = delete;
  ~Step() { reset(); }

  bool done() const { return !handle_ || handle_.promise().finished; }
  StepId id() const { return handle_ ? handle_.promise().id : 0; }

  // Runs the step up to its first suspension, under the given scheduler.
  void begin(Scheduler& scheduler) {
    if (!handle_ || handle_.promise().scheduler) return;
    enrollStep(handle_.promise(), handle_, scheduler);
    handle_.resume();
  }

  // Awaiting a step inside another runs it as a child: it shares the parent's scheduler and
  // owner, the parent goes on when the child ends, and the child's exception or value comes
  // out of the co_await.
  bool await_ready() const noexcept { return done(); }
  template <class Promise>
  std::coroutine_handle<> await_suspend(std::coroutine_handle<Promise> parent) {
    enrollStep(handle_.promise(), handle_, *parent.promise().scheduler);
    handle_.promise().parent = parent;
    return handle_;
  }
  T await_resume() {
    if (handle_.promise().exception) std::rethrow_exception(handle_.promise().exception);
    return handle_.promise().take();
  }

 private:
  explicit Step(Handle h) : handle_(h) {}
  void reset() {
    if (!handle_) return;
    withdrawStep(handle_.promise());
    handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

// Keeps the set of live steps and the ones ready to resume. Wake-ups are by id, looked up
// again when they run, so a step destroyed in the meantime is simply not found.
class Scheduler {
 public:
  explicit Scheduler(const double* clock) : clock_(clock), token_(std::make_shared<Scheduler*>(this)) {}
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  StepId enroll(std::coroutine_handle<> handle);
  void withdraw(StepId id);

  void wakeAt(StepId id, double time);
  void wake(StepId id);

  // Resumes every step whose time has come or whose completion arrived before this call.
  // Steps woken while this runs wait for the next call.
  void resumeReady();

  double now() const { return *clock_; }
  std::size_t liveCount() const;
  // The clock's time at which resumeReady() next has a step to resume: now when one is
  // ready, the earliest wait's end otherwise, infinity when no step waits on time.
  double nextResume() const;

  // Producers that may outlive the scheduler (a reply arriving after the runtime is gone)
  // hold this instead of a plain pointer.
  std::weak_ptr<Scheduler*> token() const { return token_; }

 private:
  struct Timer {
    StepId id;
    double time;
  };
  const double* clock_;
  std::shared_ptr<Scheduler*> token_;
  StepId next_ = 1;
  std::vector<std::pair<StepId, std::coroutine_handle<>>> live_;
  std::vector<Timer> timers_;
  std::vector<StepId> ready_;
};

// co_await wait(seconds): resumes in the first frame at or after that much virtual time.
struct Wait {
  double seconds;
  bool await_ready() const noexcept { return false; }
  template <class Promise>
  void await_suspend(std::coroutine_handle<Promise> h) const {
    suspendUntil(h.promise());
  }
  void suspendUntil(StepPromiseBase& promise) const;
  void await_resume() const noexcept {}
};

inline Wait wait(double seconds) { return Wait{seconds}; }

// A one-shot result that a producer completes later (a request, a scene load, XR set-up).
// Copies share one state. One step awaits it; the value is moved out to that step.
template <class T>
class Completion {
 public:
  Completion() : state_(std::make_shared<State>()) {}

  void complete(T value) {
    if (state_->value) return;  // one shot: a second completion is ignored
    state_->value.emplace(std::move(value));
    if (auto scheduler = state_->scheduler.lock()) (*scheduler)->wake(state_->waiter);
  }
  bool done() const { return state_->value.has_value(); }
  const T& value() const { return *state_->value; }

  bool await_ready() const noexcept { return done(); }
  template <class Promise>
  void await_suspend(std::coroutine_handle<Promise> h) {
    state_->scheduler = h.promise().scheduler->token();
    state_->waiter = h.promise().id;
  }
  T await_resume() { return std::move(*state_->value); }

 private:
  struct State {
    std::optional<T> value;
    std::weak_ptr<Scheduler*> scheduler;
    StepId waiter = 0;
  };
  std::shared_ptr<State> state_;
};

// A one-shot outcome that any number of steps await, each taking a copy of it (a save, which
// the mark and the upload both wait for). Copies share one state; a step destroyed while it
// waits is simply not found when the outcome arrives.
template <class T>
class SharedCompletion {
 public:
  SharedCompletion() : state_(std::make_shared<State>()) {}
  static SharedCompletion completed(T value) {
    SharedCompletion c;
    c.complete(std::move(value));
    return c;
  }

  void complete(T value) {
    if (state_->value) return;  // one shot: a second completion is ignored
    state_->value.emplace(std::move(value));
    for (auto& [scheduler, waiter] : std::exchange(state_->waiters, {}))
      if (auto s = scheduler.lock()) (*s)->wake(waiter);
  }
  bool done() const { return state_->value.has_value(); }
  const T& value() const { return *state_->value; }

  bool await_ready() const noexcept { return done(); }
  template <class Promise>
  void await_suspend(std::coroutine_handle<Promise> h) {
    state_->waiters.emplace_back(h.promise().scheduler->token(), h.promise().id);
  }
  T await_resume() const { return *state_->value; }

 private:
  struct State {
    std::optional<T> value;
    std::vector<std::pair<std::weak_ptr<Scheduler*>, StepId>> waiters;
  };
  std::shared_ptr<State> state_;
};

}  // namespace rehearse
