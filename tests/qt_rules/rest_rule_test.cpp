// When the window's frame loop sleeps, and the engine's step across a sleep.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "runtime/qt/rules/rest_rule.h"

namespace rehearse {
namespace {

// Stands for "nothing is due", as a wait and as a sleep without an end.
constexpr double never = std::numeric_limits<double>::infinity();

TEST(RestRule, SleepsOnlyAfterQuietFrames) {
  // The wait is the seconds until something is due, 0 for a busy frame; the sleep is the rule's
  // expected answer, 0 for going straight on.
  struct Frame {
    double wait;
    bool painted;
    double sleep;
  };
  struct Case {
    const char* what;
    std::vector<Frame> frames;
  };
  // In the timed case the first frame could wait 2 s but is the first quiet one, so it does not
  // sleep; by the second, 1.9 s are left and are slept. A painted frame is not quiet even with
  // nothing due.
  const Case cases[] = {
      {"busy frames never sleep", {{0, false, 0}, {0, false, 0}, {0, false, 0}}},
      {"a quiet frame is not enough", {{0, false, 0}, {never, false, 0}, {never, false, never}}},
      {"a timed wait is slept once quiet", {{2, false, 0}, {1.9, false, 1.9}}},
      {"a paint counts as work", {{never, true, 0}, {never, false, 0}, {never, false, never}}},
      {"work in between starts the count again",
       {{never, false, 0}, {0, false, 0}, {never, false, 0}, {never, false, never}}},
      {"once sleeping, the next quiet frame sleeps at once",
       {{never, false, 0}, {never, false, never}, {3, false, 3}}},
  };
  for (const Case& c : cases) {
    // The rule carries its count from frame to frame, so each case needs its own.
    RestRule rule;
    for (std::size_t i = 0; i < c.frames.size(); ++i)
      EXPECT_EQ(rule.after(c.frames[i].wait, c.frames[i].painted), c.frames[i].sleep) << c.what << ", frame " << i;
  }
}

TEST(RestRule, TheStepAcrossASleepIsTheWholeSleep) {
  struct Case {
    const char* what;
    double sinceLast, slept, step;
  };
  const Case cases[] = {
      {"a refresh", 0.016, 0, 0.016},
      {"a stall is cut short", 2.0, 0, 1.0 / 3},
      {"a sleep counts whole", 5.016, 5.0, 5.016},
      {"a stall before a sleep is cut, the sleep is not", 6.0, 5.0, 5.0 + 1.0 / 3},
  };
  // The limit applies to the time spent awake. For 6 s with 5 slept, the 1 s left is cut to 1/3
  // and the step is 5.333 s; for 5.016 s the 0.016 left is under the limit, so nothing is lost.
  for (const Case& c : cases) EXPECT_NEAR(frameDelta(c.sinceLast, c.slept, 1.0 / 3), c.step, 1e-12) << c.what;
}

}  // namespace
}  // namespace rehearse
