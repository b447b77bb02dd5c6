// Asynchronous steps: timing, independence, ownership and failure.
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/runtime.h"
#include "runtime/sim/harness.h"

namespace rehearse {
namespace {

// Runs coroutine steps on a simulated runtime and checks when they resume, in what order, and what
// ends them. The steps of Probe append to its event list after their awaits, so the list shows how
// far each one got. The fixture loads an empty scene and puts a Probe on a root object; a test
// then starts steps, moves the simulated clock by frames or seconds, and compares the list. Where
// the component has been destroyed, the scheduler's live count is checked instead, because the
// Probe can no longer be read.
class Probe : public Component {
 public:
  std::vector<std::string> events;
  // Filled by waitThenMark alone, so an index here matches one in events only while no other kind
  // of step has recorded anything.
  std::vector<double> times;

  // The mark is taken by value: it is kept in the coroutine's frame across the wait, where a
  // reference to the caller's temporary would dangle.
  Step<> waitThenMark(double seconds, std::string mark) {
    co_await wait(seconds);
    events.push_back(mark);
    times.push_back(runtime().time());
  }
  // Receives a copy of the handle. The test completes its own copy and this one sees the value, so
  // both refer to one shared state.
  Step<> awaitCompletion(Completion<int> c) {
    int v = co_await c;
    events.push_back("got " + std::to_string(v));
  }
  Step<> awaitShared(SharedCompletion<std::string> c, std::string who) {
    std::string v = co_await c;
    events.push_back(who + " got " + v);
  }
  Step<> child(std::string mark) {
    co_await wait(0.1);
    events.push_back(mark);
  }
  Step<> parent() {
    events.push_back("parent begins");
    co_await child("child done");
    events.push_back("parent resumes");
  }
  Step<> failing() {
    co_await wait(0.05);
    throw std::runtime_error("the reply had no body");
  }
  Step<> parentOfFailing() {
    try {
      co_await failing();
      events.push_back("went on as if it had succeeded");
    } catch (const std::runtime_error& e) {
      events.push_back(std::string("caught ") + e.what());
    }
  }
  // Top of a three-level chain: failing throws after 0.05 s and neither caller catches, so neither
  // "went on" line may appear.
  Step<> outerOfFailing() {
    co_await parentOfFailing2();
    events.push_back("outer went on");
  }
  Step<> parentOfFailing2() {
    co_await failing();
    events.push_back("parent went on");
  }
  Step<int> doubled(int v) {
    co_await wait(0.1);
    co_return v * 2;
  }
  // The children run one after the other, so this takes 0.1 + 0.1 = 0.2 s and records 4 + 40 = 44.
  Step<> sum() {
    int a = co_await doubled(2);
    int b = co_await doubled(20);
    events.push_back("sum " + std::to_string(a + b));
  }
};

class Steps : public ::testing::Test {
 protected:
  void SetUp() override {
    Scene* scene = nullptr;
    (void)scene;
    h.runtime();
    ASSERT_EQ(h.load("Empty"), "");
    auto& root = h.runtime().scenes().front()->createRoot("probe");
    probe = &root.addComponent<Probe>();
    h.frame();
  }
  SimHarness h{ENGINE_TEST_SCENES};
  // Not owned: the object belongs to the runtime, and the pointer dangles once a test destroys the
  // object or unloads the scene.
  Probe* probe = nullptr;
};

TEST_F(Steps, WaitResumesInTheFirstFrameAtOrAfterItsTime) {
  struct Case {
    double fps;
  };
  for (double fps : {60.0, 30.0, 7.0}) {
    // A new harness for each rate, so no clock or step carries over from the previous one.
    SimHarness local{ENGINE_TEST_SCENES};
    ASSERT_EQ(local.load("Empty"), "");
    auto& p = local.runtime().scenes().front()->createRoot("p").addComponent<Probe>();
    local.frame(1 / fps);
    double started = local.runtime().time();
    p.start(p.waitThenMark(0.2, "done"));
    while (p.events.empty()) local.frame(1 / fps);
    double elapsed = p.times[0] - started;
    EXPECT_GE(elapsed, 0.2 - 1e-6) << "at " << fps << " fps";
    // At 60 fps the wait ends on frame 12, exactly 0.2 s; frame 13 would give 0.2167, which the
    // upper bound rejects. At 7 fps the second frame, at about 0.286 s, is the first one late
    // enough and lies below the limit of 0.343.
    EXPECT_LT(elapsed, 0.2 + 1 / fps - 1e-6) << "at " << fps << " fps: resumed a frame late";
  }
}

TEST_F(Steps, TwoStepsOfOneComponentRunIndependently) {
  probe->start(probe->waitThenMark(0.3, "slow"));
  probe->start(probe->waitThenMark(0.1, "fast"));
  // Past the 0.1 s wait but short of 0.3 s. The slow step was started first, so the order follows
  // due times, not start order.
  h.advance(0.15);
  EXPECT_EQ(probe->events, std::vector<std::string>{"fast"});
  h.advance(0.2);
  EXPECT_EQ(probe->events, (std::vector<std::string>{"fast", "slow"}));
}

TEST_F(Steps, AStepOfADestroyedComponentNeverResumes) {
  Completion<int> reply;
  probe->start(probe->waitThenMark(0.1, "late"));
  probe->start(probe->awaitCompletion(reply));
  // Both kinds of waiting are pending here, one on the clock and one on a reply, and one destroy
  // must cancel the two.
  h.runtime().destroy(probe->object());
  h.frame();
  EXPECT_EQ(h.runtime().scheduler().liveCount(), 0u);
  // The reply arrives after its waiter is gone; nothing resumes and nothing is touched.
  reply.complete(7);
  h.advance(0.3);
  EXPECT_EQ(h.runtime().findObject("probe"), nullptr);
}

TEST_F(Steps, UnloadingTheSceneCancelsItsSteps) {
  probe->start(probe->waitThenMark(0.1, "late"));
  h.runtime().unloadScene("Empty");
  h.frame();
  EXPECT_TRUE(h.runtime().scenes().empty());
  EXPECT_EQ(h.runtime().scheduler().liveCount(), 0u);
  h.advance(0.3);
}

TEST_F(Steps, CompletionResumesTheWaiterInTheNextFrame) {
  Completion<int> reply;
  probe->start(probe->awaitCompletion(reply));
  h.frame();
  EXPECT_TRUE(probe->events.empty());
  reply.complete(42);
  EXPECT_TRUE(probe->events.empty()) << "a completion must not resume its step from the producer's stack";
  h.frame();
  EXPECT_EQ(probe->events, std::vector<std::string>{"got 42"});
}

TEST_F(Steps, AnAlreadyCompletedCompletionDoesNotSuspend) {
  Completion<int> reply;
  reply.complete(5);
  probe->start(probe->awaitCompletion(reply));
  // No frame has run: start() itself carries a step to its first real suspension, and here there
  // is none.
  EXPECT_EQ(probe->events, std::vector<std::string>{"got 5"});
}

// Every waiter gets the outcome, in the next frame; one that comes after it has arrived does not
// wait, and a waiter destroyed meanwhile is not resumed.
TEST_F(Steps, ASharedCompletionResumesEveryWaiterWithItsOwnCopy) {
  SharedCompletion<std::string> saved;
  // A second object, so that one waiter can be destroyed while the two on probe stay.
  auto& other = probe->object().scene().createRoot("other").addComponent<Probe>();
  h.frame();
  probe->start(probe->awaitShared(saved, "mark"));
  probe->start(probe->awaitShared(saved, "upload"));
  other.start(other.awaitShared(saved, "gone"));
  h.runtime().destroy(other.object());
  h.frame();
  saved.complete("written");
  // The first value stands; even the waiter that arrives later, below, reads "written".
  saved.complete("ignored");
  EXPECT_TRUE(probe->events.empty()) << "not from the producer's stack";
  h.frame();
  EXPECT_EQ(probe->events, (std::vector<std::string>{"mark got written", "upload got written"}));
  probe->start(probe->awaitShared(saved, "late"));
  EXPECT_EQ(probe->events.back(), "late got written");
  h.frame();
  EXPECT_EQ(h.runtime().scheduler().liveCount(), 0u);
}

TEST_F(Steps, AChildStepRunsToItsEndBeforeTheParentGoesOn) {
  probe->start(probe->parent());
  EXPECT_EQ(probe->events, std::vector<std::string>{"parent begins"});
  h.advance(0.2);
  EXPECT_EQ(probe->events, (std::vector<std::string>{"parent begins", "child done", "parent resumes"}));
}

TEST_F(Steps, AChildReturnsItsValueToTheParent) {
  probe->start(probe->sum());
  h.advance(0.3);
  EXPECT_EQ(probe->events, std::vector<std::string>{"sum 44"});
}

TEST_F(Steps, AChildsExceptionComesOutOfTheParentsAwait) {
  probe->start(probe->parentOfFailing());
  h.advance(0.2);
  EXPECT_EQ(probe->events, std::vector<std::string>{"caught the reply had no body"});
  for (auto& line : h.log()) EXPECT_NE(line.level, LogLevel::Error) << "a caught exception was logged";
}

TEST_F(Steps, AnUncaughtChildExceptionEndsEveryStepUpToTheOutermostWhichLogsItOnce) {
  probe->start(probe->outerOfFailing());
  h.advance(0.2);
  // The streamed front() is evaluated only when the check fails, so it is not called on an empty
  // list.
  EXPECT_TRUE(probe->events.empty()) << probe->events.front();
  // Counted rather than flagged, since a log line at each of the three levels would also be wrong.
  int errors = 0;
  for (auto& line : h.log())
    if (line.level == LogLevel::Error && line.text.find("the reply had no body") != std::string::npos) ++errors;
  EXPECT_EQ(errors, 1);
  EXPECT_EQ(h.runtime().scheduler().liveCount(), 0u);
}

TEST_F(Steps, AnExceptionEndsThatStepAloneAndIsLoggedAsAnError) {
  probe->start(probe->failing());
  // Due at 0.1 s, after the other step has failed at 0.05 s, so it proves that the component's
  // remaining steps survive.
  probe->start(probe->waitThenMark(0.1, "other"));
  h.advance(0.2);
  EXPECT_EQ(probe->events, std::vector<std::string>{"other"});
  bool found = false;
  for (auto& line : h.log())
    if (line.level == LogLevel::Error && line.text.find("the reply had no body") != std::string::npos) found = true;
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace rehearse
