// The demo scene from the app's assets, driven through the harness as a user would.
#include <gtest/gtest.h>

#include "demo_events.h"
#include "engine/ui.h"
#include "runtime/sim/harness.h"

namespace rehearse {
namespace {

class DemoScene : public ::testing::Test {
 protected:
  void SetUp() override {
    registerDemoComponents(h.registry());
    ASSERT_EQ(h.load("DemoScene"), "");
    h.frame();
  }
  DemoEvents& demo() { return h.component<DemoEvents>("EventSystem"); }
  SimHarness h;
};

TEST_F(DemoScene, TapRunsTheBoundOperationWithItsArgument) {
  h.tap("Canvas/buttonGreet");
  EXPECT_EQ(demo().calls, std::vector<std::string>{"greet Ada"});
  EXPECT_EQ(h.component<Text>("Canvas/labelGreeting").text, "Hi Ada");
}

TEST_F(DemoScene, SeveralBindingsRunInOrderWithTheirOwnArguments) {
  h.tap("Canvas/buttonModule");
  EXPECT_EQ(demo().calls, (std::vector<std::string>{"goModule 3", "setSpeed 1.500000"}));
}

TEST_F(DemoScene, ClosedOrDisabledButtonsDoNothing) {
  h.tap("Canvas/panelDemo/buttonClose");  // its panel starts inactive
  h.component<Button>("Canvas/buttonGreet").interactable = false;
  h.tap("Canvas/buttonGreet");
  h.component<Button>("Canvas/buttonModule").setEnabled(false);  // as a controller switches it off
  h.tap("Canvas/buttonModule");
  EXPECT_TRUE(demo().calls.empty());
}

}  // namespace
}  // namespace rehearse
