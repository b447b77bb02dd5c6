// The window's UI rules without a window: what is drawn, what a finger hits, and where a
// press, a drag and a release go, on the simulated runtime.
#include <gtest/gtest.h>

#include "engine/ui.h"
#include "runtime/qt/rules/pointer_router.h"
#include "runtime/qt/rules/ui_frame.h"
#include "runtime/sim/harness.h"

namespace rehearse {
namespace {

// Sends presses, moves and releases through a PointerRouter on the simulated "Controls" scene and
// checks which handlers ran and what the router reports. Each press and release gets a newly
// collected UiFrame, so a scene change made between two calls counts at once; a move takes no
// frame. The router's pressed object goes back into the collection through frame(). SetUp connects
// the handlers after the load, since the controls do not exist before it.
class UiRoutingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(h.load("Controls"), "");
    h.frame();
    auto& button = h.component<Button>("Canvas/panel/button");
    button.clicked.connect(button, [this] { ++clicks; });
    auto& cell = h.component<Button>("Canvas/panel/scroll/content/cell");
    cell.clicked.connect(cell, [this] { ++cellClicks; });
    router.onFocus = [this](InputField* input) { focused.push_back(input); };
  }

  // Reads the rectangle at the moment of the call, so after a scroll or a move it gives the new
  // place.
  Vec2 centre(const std::string& path) {
    Rect r = h.component<RectTransform>(path).rect();
    return {r.x + r.width / 2, r.y + r.height / 2};
  }
  UiFrame frame() { return UiFrame::collect(h.runtime(), router.pressedObject()); }
  // The second frame is collected after the press, so it already knows the pressed control. No
  // move comes between, so this can never turn into a drag.
  void tapAt(Vec2 p) {
    router.press(p, frame());
    router.release(p, frame());
  }

  // Must stay declared above router, which is built from its runtime: members are constructed in
  // the order of their declaration.
  SimHarness h{std::filesystem::path(QT_TEST_SCENES)};
  PointerRouter router{h.runtime()};
  int clicks = 0, cellClicks = 0;
  // A null entry is recorded too and means that typing ended, which is different from no entry at
  // all.
  std::vector<InputField*> focused;
};

TEST_F(UiRoutingTest, TapReachesTheControlAboveTheHitNode) {
  tapAt(centre("Canvas/panel/button/label"));
  EXPECT_EQ(clicks, 1);
  // The point is the label's centre, yet both the hit and the control are reported as the button.
  EXPECT_EQ(router.lastHit(), &h.object("Canvas/panel/button"));
  EXPECT_EQ(router.lastControl(), &h.object("Canvas/panel/button"));
}

TEST_F(UiRoutingTest, AnOpenOverlayTakesTheTapAndATransparentNonTargetDoesNot) {
  // "seeThrough" covers everything but is no raycast target: the button still gets the tap.
  tapAt(centre("Canvas/panel/button"));
  EXPECT_EQ(clicks, 1);
  h.object("Canvas/overlay").setActive(true);
  tapAt(centre("Canvas/panel/button"));
  // Still 1 from the first tap: the second one ended on the overlay.
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(router.lastHit(), &h.object("Canvas/overlay"));
}

TEST_F(UiRoutingTest, ReleaseAwayFromThePressedControlIsNoTap) {
  router.press(centre("Canvas/panel/button"), frame());
  // Kept from the press until the release, whose frame is collected with it.
  EXPECT_EQ(router.pressedObject(), &h.object("Canvas/panel/button"));
  router.release(centre("Canvas/panel/input"), frame());
  EXPECT_EQ(clicks, 0);
  EXPECT_TRUE(focused.back() == nullptr) << "a press outside any input ends the typing";
}

TEST_F(UiRoutingTest, ClosedPanelsAreNeitherDrawnNorHit) {
  h.object("Canvas/panel").setActive(false);
  tapAt(centre("Canvas/panel/button"));
  EXPECT_EQ(clicks, 0);
  // items is a member of the temporary frame, so the range keeps that frame alive for the whole
  // loop.
  for (const auto& item : frame().items) EXPECT_FALSE(item.object->isDescendantOf(h.object("Canvas/panel")));
}

TEST_F(UiRoutingTest, TappingAnInputFocusesItAndADisabledOneIsIgnored) {
  tapAt(centre("Canvas/panel/input"));
  ASSERT_FALSE(focused.empty());
  EXPECT_EQ(focused.back(), &h.component<InputField>("Canvas/panel/input"));
  // Forgets the first tap's focus, so that what is checked below can come from the second tap
  // only.
  focused.clear();
  h.component<InputField>("Canvas/panel/input").interactable = false;
  tapAt(centre("Canvas/panel/input"));
  // Both outcomes are accepted, no report or a report that typing ended, as long as the disabled
  // input is not focused.
  EXPECT_TRUE(focused.empty() || focused.back() == nullptr);
}

TEST_F(UiRoutingTest, SliderFollowsTheFingerBetweenDragBeginAndEnd) {
  auto& slider = h.component<Slider>("Canvas/panel/slider");
  Rect r = h.component<RectTransform>("Canvas/panel/slider").rect();
  router.press({r.x + r.width * 0.25f, r.y + r.height / 2}, frame());
  EXPECT_TRUE(slider.dragging());
  EXPECT_FLOAT_EQ(slider.value, 0.5f);  // a quarter of the range 0..2
  // Twice the width would be 4 on the range 0..2. The point is outside the slider, yet the drag
  // stays with it because a move makes no new hit test.
  router.move({r.x + r.width * 2, r.y});  // beyond the end: clamped
  EXPECT_FLOAT_EQ(slider.value, 2.0f);
  router.release({r.x + r.width * 2, r.y}, frame());
  EXPECT_FALSE(slider.dragging());
}

TEST_F(UiRoutingTest, DragOverAScrollViewScrollsInsteadOfTapping) {
  auto& content = h.component<RectTransform>("Canvas/panel/scroll/content");
  Vec2 start = centre("Canvas/panel/scroll/content/cell");
  router.press(start, frame());
  router.move({start.x, start.y + 5});  // within the threshold: still a tap
  EXPECT_EQ(content.anchoredPosition.y, 0);
  router.move({start.x, start.y + 150});
  router.release({start.x, start.y + 150}, frame());
  EXPECT_FLOAT_EQ(content.anchoredPosition.y, 145);  // the finger's way since the last move
  // The cell went along with the content, so the finger is let go 5 from its centre: it is the
  // scrolling that cancels the tap, not the distance.
  EXPECT_EQ(cellClicks, 0);
  // A plain tap on the cell, where it now is, still works.
  tapAt(centre("Canvas/panel/scroll/content/cell"));
  EXPECT_EQ(cellClicks, 1);
}

TEST_F(UiRoutingTest, ContentOutsideTheScrollViewportIsClippedForTouches) {
  auto& cell = h.component<RectTransform>("Canvas/panel/scroll/content/cell");
  cell.anchoredPosition.y = -1500;  // below the viewport's bottom edge
  // Aimed at the cell's own centre, so clipping is what keeps the tap from it.
  tapAt(centre("Canvas/panel/scroll/content/cell"));
  EXPECT_EQ(cellClicks, 0);
}

TEST_F(UiRoutingTest, DrawItemsCarryFadeMissingPicturesAndScaledFonts) {
  h.resources().missing.insert("EN/buttons/btn_ok_on");
  // After 0.1 s the panel is still on its way in, which is why the label's alpha must lie strictly
  // between 0 and 1.
  h.component<UIAnimation>("Canvas/panel").moveIn();
  h.advance(0.1);
  // Kept in a variable because picture and label point into its items; pointers into a temporary
  // frame would dangle after the loop.
  UiFrame f = frame();
  const UiDrawItem* picture = nullptr;
  const UiDrawItem* label = nullptr;
  for (const auto& item : f.items) {
    // The kind is checked as well as the object, so that picture is the button's image and no
    // other item drawn for it.
    if (item.object == &h.object("Canvas/panel/button") && item.kind == UiDrawItem::Kind::Image) picture = &item;
    if (item.object == &h.object("Canvas/panel/button/label")) label = &item;
  }
  ASSERT_TRUE(picture && label);
  EXPECT_EQ(picture->missingPicture, "EN/buttons/btn_ok_on");
  EXPECT_GT(label->alpha, 0);
  EXPECT_LT(label->alpha, 1);
  // On a canvas half the design width, fonts are half their design size.
  auto& canvas = h.component<Canvas>("Canvas");
  // Half of 1284 by 2788, so a size of 24 here stands for 48 in the design.
  canvas.pixelWidth = 642;
  canvas.pixelHeight = 1394;
  for (const auto& item : frame().items)
    if (item.object == &h.object("Canvas/panel/button/label")) {
      EXPECT_FLOAT_EQ(item.fontSize, 24);
    }
}

TEST_F(UiRoutingTest, PasswordInputsAreDrawnMaskedPerCharacter) {
  auto& input = h.component<InputField>("Canvas/panel/input");
  input.password = true;
  input.setText("p\xc3\xa4ss");  // four characters, five bytes
  for (const auto& item : frame().items)
    if (item.kind == UiDrawItem::Kind::Input && item.object == &input.object()) {
      // One bullet for each character: masking by bytes would give five and show that one of them
      // takes two bytes.
      EXPECT_EQ(item.text, "\u2022\u2022\u2022\u2022");
      EXPECT_FALSE(item.placeholder);
    }
}

}  // namespace
}  // namespace rehearse
