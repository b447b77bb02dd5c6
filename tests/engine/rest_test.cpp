// When the runtime has work for the next frame, which lets the app's loop sleep in between.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <limits>

#include "engine/runtime.h"
#include "engine/ui.h"
#include "runtime/sim/harness.h"

namespace rehearse {
namespace {

constexpr double never = std::numeric_limits<double>::infinity();

// Per-frame work of its own, without saying when it rests.
class Poller : public Component {
 public:
  int updates = 0;
  void onUpdate() override { ++updates; }
};

// Per-frame work that rests until a time it names.
class Sleeper : public Component {
 public:
  double until = never;
  void onGui() override {}
  double restsUntil() const override { return until; }
};

// No per-frame work; steps only.
class Waiter : public Component {
 public:
  std::vector<double> resumedAt;
  Step<> waitFor(double seconds) {
    co_await wait(seconds);
    resumedAt.push_back(runtime().time());
  }
  Step<> awaitReply(Completion<int> reply) { co_await reply; }
};

class Rest : public ::testing::Test {
 public:
  void SetUp() override { fresh(); }
  // A new runtime with one object and a frame behind it.
  void fresh() {
    harness = std::make_unique<SimHarness>(ENGINE_TEST_SCENES);
    ASSERT_EQ(harness->load("Empty"), "");
    root = &runtime().scenes().front()->createRoot("root");
    waiter = &root->addComponent<Waiter>();
    harness->frame();
  }
  Runtime& runtime() { return harness->runtime(); }
  void frame(double dt = 1 / 60.0) { harness->frame(dt); }
  double fromNow() { return runtime().restsUntil() - runtime().time(); }

  std::unique_ptr<SimHarness> harness;
  Object* root = nullptr;
  Waiter* waiter = nullptr;
};

TEST_F(Rest, WhatTheNextFrameWaitsFor) {
  struct Case {
    const char* what;
    std::function<void(Rest&)> arrange;
    double fromNow;  // seconds after now, after one frame
  };
  const Case cases[] = {
      {"components without per-frame work", [](Rest&) {}, never},
      {"a component that polls every frame", [](Rest& t) { t.root->addComponent<Poller>(); }, 0},
      {"a polling component that is disabled",
       [](Rest& t) { t.root->addComponent<Poller>().setEnabled(false); }, never},
      {"a polling component on an inactive object",
       [](Rest& t) {
         auto& child = t.root->scene().createRoot("closed");
         child.addComponent<Poller>();
         child.setActive(false);
       },
       never},
      {"a loading indicator that is shown: its next step",
       [](Rest& t) {
         t.root->addComponent<RectTransform>();
         auto& spinner = t.root->addComponent<Spinner>();
         spinner.turnsPerSecond = 1;
         spinner.stepsPerTurn = 4;
         // The frame ends at 2/60 s; steps fall every 0.25 s.
       },
       0.25 - 2 / 60.0},
      {"a loading indicator on a closed panel",
       [](Rest& t) {
         auto& panel = t.root->scene().createRoot("panel");
         panel.addComponent<RectTransform>();
         panel.addComponent<Spinner>();
         panel.setActive(false);
       },
       never},
      {"a component that rests for 1.5 s", [](Rest& t) {
         t.root->addComponent<Sleeper>().until = t.runtime().time() + 1 / 60.0 + 1.5;
       }, 1.5},
      {"a step waiting 2 s", [](Rest& t) { t.waiter->start(t.waiter->waitFor(2 + 1 / 60.0)); }, 2},
      {"the earliest of two waits",
       [](Rest& t) {
         t.waiter->start(t.waiter->waitFor(3));
         t.waiter->start(t.waiter->waitFor(0.5 + 1 / 60.0));
       },
       0.5},
      {"a wait against a component resting longer",
       [](Rest& t) {
         t.root->addComponent<Sleeper>().until = t.runtime().time() + 9;
         t.waiter->start(t.waiter->waitFor(1 + 1 / 60.0));
       },
       1},
      {"a step awaiting a reply that has not come",
       [](Rest& t) { t.waiter->start(t.waiter->awaitReply(Completion<int>())); }, never},
  };
  for (const Case& c : cases) {
    fresh();
    c.arrange(*this);
    frame();
    if (c.fromNow == never) EXPECT_EQ(fromNow(), never) << c.what;
    else EXPECT_NEAR(fromNow(), c.fromNow, 1e-9) << c.what;
  }
}

// The indicator turns clockwise while shown and stands still while its panel is closed.
TEST_F(Rest, ALoadingIndicatorTurnsOnlyWhileShown) {
  auto& panel = root->scene().createRoot("panel");
  auto& rt = panel.addComponent<RectTransform>();
  auto& spinner = panel.addComponent<Spinner>();
  spinner.turnsPerSecond = 1;
  spinner.stepsPerTurn = 4;
  frame(0.25);
  frame(0.25);
  float shown = rt.rotation;
  EXPECT_LT(shown, 0) << "clockwise";
  EXPECT_EQ(std::fmod(shown, 90.0f), 0.0f) << "in whole steps";
  panel.setActive(false);
  frame(0.25);
  EXPECT_EQ(rt.rotation, shown);
  panel.setActive(true);
  frame(0.25);
  EXPECT_NE(rt.rotation, shown);
}

TEST_F(Rest, WorkOwedToTheNextFrameIsNow) {
  struct Case {
    const char* what;
    std::function<void(Rest&)> between;  // after a quiet frame
  };
  const Case cases[] = {
      {"a reply completed", [](Rest& t) {
         Completion<int> reply;
         t.waiter->start(t.waiter->awaitReply(reply));
         reply.complete(1);
       }},
      {"a component added and not yet started", [](Rest& t) { t.root->addComponent<Waiter>(); }},
      {"a scene load asked for", [](Rest& t) { t.runtime().loadSceneAdditive("Base"); }},
      {"an object marked for destruction", [](Rest& t) {
         t.runtime().destroy(t.root->scene().createRoot("gone"));
       }},
  };
  for (const Case& c : cases) {
    fresh();
    frame();
    ASSERT_EQ(fromNow(), never) << c.what;
    c.between(*this);
    EXPECT_EQ(fromNow(), 0) << c.what;
  }
}

TEST_F(Rest, APanelMovingInIsBusyUntilItHasArrived) {
  auto& panel = root->scene().createRoot("panel");
  panel.addComponent<RectTransform>();
  auto& move = panel.addComponent<UIAnimation>();
  frame();
  EXPECT_EQ(fromNow(), never);
  move.moveIn();
  frame();
  EXPECT_EQ(fromNow(), 0);
  harness->advance(move.moveInTime + 0.05);
  EXPECT_EQ(fromNow(), never);
}

// A loop that sleeps until the time the runtime names, then runs one frame with the whole
// sleep as its step, resumes a wait in the same frame as one that never slept would.
TEST_F(Rest, ASleepUntilTheNamedTimeResumesTheWaitOnTime) {
  waiter->start(waiter->waitFor(1.25));
  double started = runtime().time();
  frame();
  double until = runtime().restsUntil();
  ASSERT_GT(until, runtime().time());
  frame(until - runtime().time());
  ASSERT_EQ(waiter->resumedAt.size(), 1u);
  EXPECT_NEAR(waiter->resumedAt[0] - started, 1.25, 1e-9);
  EXPECT_EQ(fromNow(), never);
}

}  // namespace
}  // namespace rehearse
