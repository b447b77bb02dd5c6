// UI nodes: layout arithmetic, move in and move out, controls.
#include <gtest/gtest.h>

#include "engine/runtime.h"
#include "engine/ui.h"
#include "runtime/sim/harness.h"

namespace rehearse {
namespace {

// Checks rectangle arithmetic, panel animations and control events on the "Base" scene. The
// fixture registers a do-nothing component, loads the scene and runs one frame. Tests then change
// the scene's own panel or build controls in code, advance the clock and read back positions,
// active flags or the values listeners received.
class Nop : public Component {
 public:
  Object* target = nullptr;
  void note(const std::string&) {}
  static void describe(ComponentTable<Nop>& t) { t.field("target", &Nop::target).op("note", &Nop::note); }
};

class Ui : public ::testing::Test {
 protected:
  void SetUp() override {
    // Registered before the load, and under the name "Recorder" instead of the class's own name.
    h.registry().add<Nop>("Recorder", &Nop::describe);
    ASSERT_EQ(h.load("Base"), "");
    h.frame();
  }
  SimHarness h{ENGINE_TEST_SCENES};
};

TEST_F(Ui, RectanglesFollowAnchorsPivotPositionAndSize) {
  struct Case {
    Vec2 anchorMin, anchorMax, pivot, position, size;
    Rect expected;
  };
  // Parent: the whole 1284 x 2788 canvas.
  const Case cases[] = {
      {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {592, 1369, 100, 50}},
      {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {0, 0, 1284, 2788}},
      {{0, 1}, {0, 1}, {0, 1}, {20, -30}, {200, 100}, {20, 2658, 200, 100}},
      {{0, 0}, {1, 0}, {0.5f, 0}, {0, 10}, {-40, 300}, {20, 10, 1244, 300}},
  };
  auto& rt = h.component<RectTransform>("Canvas/panel");
  // The origin is the bottom left corner. In the last row the anchors span 1284, so the width is
  // 1284 - 40 = 1244 and the left edge 642 - 622 = 20. In the third, the bottom edge is 2788 - 30
  // - 100 = 2658.
  for (const Case& c : cases) {
    rt.anchorMin = c.anchorMin;
    rt.anchorMax = c.anchorMax;
    rt.pivot = c.pivot;
    rt.anchoredPosition = c.position;
    rt.sizeDelta = c.size;
    EXPECT_EQ(rt.rect(), c.expected);
  }
  // A child is placed in its parent's rectangle.
  rt.anchorMin = {0, 0}, rt.anchorMax = {1, 1}, rt.sizeDelta = {0, 0}, rt.anchoredPosition = {100, 0};
  EXPECT_EQ(h.component<RectTransform>("Canvas/panel/child").rect(), (Rect{702, 1364, 100, 100}));
}

TEST_F(Ui, MoveOutLeavesThePanelInactiveAndClosesItsChildren) {
  auto& anim = h.component<UIAnimation>("Canvas/panel");
  auto& rt = h.component<RectTransform>("Canvas/panel");
  Vec2 home = rt.anchoredPosition;
  anim.moveOut();
  h.advance(0.2);
  EXPECT_TRUE(h.isOpen("Canvas/panel")) << "still on its way out";
  EXPECT_GT(rt.anchoredPosition.x, home.x);
  EXPECT_LT(anim.alpha(), 1.0f);
  h.advance(0.25);
  EXPECT_FALSE(h.object("Canvas/panel").activeSelf());
  EXPECT_FALSE(h.object("Canvas/panel/child").activeInHierarchy());
  // The child's own flag is untouched; it is closed only through its parent, and so reopens with
  // it.
  EXPECT_TRUE(h.object("Canvas/panel/child").activeSelf());
  EXPECT_EQ(rt.anchoredPosition, home) << "back at rest, ready to move in again";
}

TEST_F(Ui, MoveInSlidesFromItsOffsetAndAClosedPanelIsNotAnimated) {
  auto& anim = h.component<UIAnimation>("Canvas/panel");
  auto& rt = h.component<RectTransform>("Canvas/panel");
  h.object("Canvas/panel").setActive(false);
  anim.moveIn();
  anim.moveOut();
  EXPECT_FALSE(anim.animating());

  h.object("Canvas/panel").setActive(true);
  anim.moveIn();
  // The offset applies within the call, before any frame: one canvas height below the resting
  // place.
  EXPECT_EQ(rt.anchoredPosition, (Vec2{0, -2788}));
  h.advance(0.15);
  EXPECT_GT(rt.anchoredPosition.y, -2788);
  EXPECT_LT(rt.anchoredPosition.y, 0);
  h.advance(0.2);
  EXPECT_EQ(rt.anchoredPosition, (Vec2{0, 0}));
  EXPECT_TRUE(h.isOpen("Canvas/panel"));
}

TEST_F(Ui, AMoveInDuringAMoveOutKeepsThePanelOpen) {
  auto& anim = h.component<UIAnimation>("Canvas/panel");
  anim.moveOut();
  h.advance(0.1);
  anim.moveIn();
  // Long enough for the earlier move out to have ended as well, so a leftover deactivation at its
  // end would be caught.
  h.advance(0.6);
  EXPECT_TRUE(h.isOpen("Canvas/panel"));
}

TEST_F(Ui, InputChangesAndSliderDragsReachTheirListeners) {
  Object& root = h.runtime().scenes().front()->createRoot("controls");
  auto& input = root.createChild("input").addComponent<InputField>();
  auto& slider = root.createChild("slider").addComponent<Slider>();
  std::vector<std::string> seen;
  input.textChanged.connect(input, [&](const std::string& t) { seen.push_back("text " + t); });
  slider.valueChanged.connect(slider, [&](float v) { seen.push_back("value " + std::to_string(v)); });
  h.type("controls/input", "ab");
  // The drag goes beyond the slider's range, and the listener gets the limited value 1. Typing, by
  // contrast, reports after each character.
  h.drag("controls/slider", 1.5f);
  EXPECT_EQ(seen, (std::vector<std::string>{"text a", "text ab", "value 1.000000"}));
}

}  // namespace
}  // namespace rehearse
