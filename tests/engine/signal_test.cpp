// Listeners owned by components, and the enable/disable hooks.
#include <gtest/gtest.h>

#include "engine/runtime.h"
#include "engine/signal.h"
#include "engine/ui.h"
#include "runtime/sim/harness.h"

namespace rehearse {
namespace {

// Counts clicks of a button of another scene, found by path when it starts, as a scene loaded
// over the panels listens to their objects.
class ClickCounter : public Component {
 public:
  int clicks = 0;
  void onStart() override {
    auto* button = runtime().findObject("Canvas/button")->getComponent<Button>();
    button->clicked.connect(*this, [this] { ++clicks; });
  }
  static void describe(ComponentTable<ClickCounter>&) {}
};

// Writes down the lifecycle calls it hears.
class Lifecycle : public Component {
 public:
  std::vector<std::string>* calls = nullptr;
  void onEnable() override { calls->push_back("enable"); }
  void onDisable() override { calls->push_back("disable"); }
  void onStart() override { calls->push_back("start"); }
  void onDestroy() override { calls->push_back("destroy"); }
};

class Listeners : public ::testing::Test {
 protected:
  void SetUp() override {
    h.registry().add<ClickCounter>("ClickCounter", &ClickCounter::describe);
    ASSERT_EQ(h.load("Listened"), "");
    h.frame();
  }
  Button& button() { return h.component<Button>("Canvas/button"); }
  // A listener made in code on an object of its own.
  ClickCounter& codeListener() {
    auto& o = h.runtime().scenes().front()->createRoot("listener");
    auto& c = o.addComponent<ClickCounter>();
    h.frame();
    return c;
  }
  SimHarness h{ENGINE_TEST_SCENES};
};

TEST_F(Listeners, ADestroyedComponentIsNeverCalledInTheSameFrameOrLater) {
  ClickCounter& listener = codeListener();
  button().click();
  EXPECT_EQ(listener.clicks, 1);

  // Destroyed mid-frame: the object lives on to the end of the frame, its handler does not.
  h.runtime().destroy(listener.object());
  button().click();
  EXPECT_EQ(listener.clicks, 1);
  EXPECT_EQ(button().clicked.connectionCount(), 0u);
  h.frame();
  // Gone now: a call would touch freed memory, which ASan reports.
  button().click();
  h.frame();
  button().click();
}

TEST_F(Listeners, AHandlerThatDestroysItsOwnerEndsTheOthersOfThatOwner) {
  int later = 0;
  ClickCounter& listener = codeListener();
  button().clicked.connect(listener, [&] { h.runtime().destroy(listener.object()); });
  button().clicked.connect(listener, [&] { ++later; });
  button().click();
  EXPECT_EQ(later, 0) << "a handler of a component destroyed during the raise ran";
}

TEST_F(Listeners, AConnectionMadeDuringARaiseWaitsForTheNext) {
  int made = 0;
  Button& b = button();
  b.clicked.connect(b, [&] { b.clicked.connect(b, [&] { ++made; }); });
  b.click();
  EXPECT_EQ(made, 0);
  b.click();
  EXPECT_EQ(made, 1);
}

TEST_F(Listeners, ADisconnectedHandlerIsNotCalledAndOthersGoOn) {
  int first = 0, second = 0;
  Button& b = button();
  Connection c = b.clicked.connect(b, [&] { ++first; });
  b.clicked.connect(b, [&] { ++second; });
  c.disconnect();
  EXPECT_FALSE(c.connected());
  b.click();
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
}

TEST_F(Listeners, AnAdditiveSceneThatListensLeavesNoConnectionWhenUnloaded) {
  for (int round = 0; round < 2; ++round) {
    Completion<bool> loaded = h.runtime().loadSceneAdditive("Listening");
    h.frame();
    ASSERT_TRUE(loaded.done() && loaded.value());
    h.frame();  // the listener starts and connects
    button().click();
    EXPECT_EQ(h.component<ClickCounter>("Listener").clicks, 1);
    EXPECT_EQ(button().clicked.connectionCount(), 1u);

    h.runtime().unloadScene("Listening");
    h.frame();
    EXPECT_EQ(button().clicked.connectionCount(), 0u) << "round " << round;
    button().click();
  }
}

class EnableDisable : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(h.load("Empty"), "");
    parent = &h.runtime().scenes().front()->createRoot("parent");
    child = &parent->createChild("child");
    child->addComponent<Lifecycle>().calls = &calls;
  }
  Lifecycle& component() { return *child->getComponent<Lifecycle>(); }
  // Before the harness: the scene's teardown still reports to it.
  std::vector<std::string> calls;
  SimHarness h{ENGINE_TEST_SCENES};
  Object* parent = nullptr;
  Object* child = nullptr;
};

TEST_F(EnableDisable, HooksFollowTheFlagAndTheHierarchyFromTheFirstStartOn) {
  // Closed before its first frame: it hears nothing until it opens and starts.
  parent->setActive(false);
  h.frame();
  EXPECT_TRUE(calls.empty());
  parent->setActive(true);
  EXPECT_TRUE(calls.empty()) << "the first enable comes with the start";
  h.frame();
  EXPECT_EQ(calls, (std::vector<std::string>{"enable", "start"}));

  struct Change {
    std::function<void()> act;
    std::vector<std::string> heard;
  };
  const Change changes[] = {
      {[&] { component().setEnabled(false); }, {"disable"}},
      {[&] { component().setEnabled(false); }, {}},
      {[&] { parent->setActive(false); }, {}},  // already closed by its flag
      {[&] { component().setEnabled(true); }, {}},  // its parent is still inactive
      {[&] { parent->setActive(true); }, {"enable"}},
      {[&] { child->setActive(false); }, {"disable"}},
      {[&] { child->setActive(true); }, {"enable"}},
  };
  for (std::size_t i = 0; i < std::size(changes); ++i) {
    calls.clear();
    changes[i].act();
    EXPECT_EQ(calls, changes[i].heard) << "change " << i;
  }
  h.frame();
  EXPECT_EQ(calls, (std::vector<std::string>{"enable"})) << "a second start";
}

TEST_F(EnableDisable, AnOpenComponentIsDisabledBeforeItIsDestroyed) {
  h.frame();
  calls.clear();
  h.runtime().destroy(*parent);
  h.frame();
  EXPECT_EQ(calls, (std::vector<std::string>{"disable", "destroy"}));
}

TEST_F(EnableDisable, AClosedComponentIsOnlyDestroyed) {
  h.frame();
  component().setEnabled(false);
  calls.clear();
  h.runtime().unloadScene("Empty");
  h.frame();
  EXPECT_EQ(calls, (std::vector<std::string>{"destroy"}));
}

}  // namespace
}  // namespace rehearse
