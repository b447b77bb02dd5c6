// When the window paints, without a window: a still screen asks for no paint, and every kind
// of change a person could see asks for one, on the simulated runtime.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine/ui.h"
#include "runtime/qt/rules/repaint_rule.h"
#include "runtime/qt/rules/ui_frame.h"
#include "runtime/sim/harness.h"

namespace rehearse {
namespace {

// Makes a separate texture object on each call, even for the same grey. The video test depends on
// this: two calls with 7 give equal pixels but different pictures.
TexturePtr pixel(std::uint8_t grey) {
  auto texture = std::make_shared<Texture>();
  texture->width = texture->height = 1;
  texture->rgba = {grey, grey, grey, 255};
  return texture;
}

// The Controls scene on the simulated runtime, painted once.
struct Screen {
  // The first paint gives the rule something to compare with, so what a test asks afterwards is
  // about its own change and not about a window that was never painted. The frame must run before
  // it, so that the loaded scene has settled.
  Screen() {
    EXPECT_EQ(h.load("Controls"), "");
    h.frame();
    paintNow();
  }
  UiFrame frame(const Object* pressed = nullptr) { return UiFrame::collect(h.runtime(), pressed); }
  void paintNow(const Object* pressed = nullptr) { rule.painted(frame(pressed)); }
  // Asking does not count as painting: the rule compares with the last frame passed to painted(),
  // so the answer stays yes until paintNow() is called.
  bool needed(const Object* pressed = nullptr) { return rule.needed(frame(pressed)); }

  // Declared before the rule and so destroyed after it. The rule holds on to the last painted
  // frame, which was collected from this runtime.
  SimHarness h{std::filesystem::path(QT_TEST_SCENES)};
  RepaintRule rule;
};

// Screen is a base here so that tests can use its members by name. It is also a struct of its own,
// so a table test can build a new one for each case.
class RepaintRuleTest : public ::testing::Test, protected Screen {};

TEST_F(RepaintRuleTest, AStillScreenNeedsNoPaintFrameAfterFrame) {
  // Nothing is painted inside the loop, so all 30 frames are compared with the same first paint
  // and a slow drift would show.
  for (int i = 0; i < 30; ++i) {
    h.frame();
    EXPECT_FALSE(needed()) << "frame " << i;
  }
}

TEST(RepaintRule, EveryVisibleChangeNeedsAPaintAndOnlyOne) {
  struct Case {
    const char* what;
    std::function<void(SimHarness&)> change;
  };
  const Case cases[] = {
      {"a text", [](SimHarness& h) { h.component<Text>("Canvas/panel/button/label").text = "Send"; }},
      {"a node moved",
       [](SimHarness& h) { h.component<RectTransform>("Canvas/panel/button").anchoredPosition.y += 1; }},
      {"a node turned (a spinner)",
       [](SimHarness& h) { h.component<RectTransform>("Canvas/panel/button").rotation = 15; }},
      {"a panel opened", [](SimHarness& h) { h.object("Canvas/overlay").setActive(true); }},
      {"a panel closed (a blink)", [](SimHarness& h) { h.object("Canvas/panel/button").setActive(false); }},
      {"a tint", [](SimHarness& h) { h.component<Image>("Canvas/panel/input").color.a = 0.5f; }},
      {"a button made unusable", [](SimHarness& h) { h.component<Button>("Canvas/panel/button").interactable = false; }},
      {"typed text", [](SimHarness& h) { h.component<InputField>("Canvas/panel/input").setText("a"); }},
      {"a slider's value", [](SimHarness& h) { h.component<Slider>("Canvas/panel/slider").value = 1; }},
      {"a picture set by code",
       [](SimHarness& h) { h.component<Image>("Canvas/panel/scroll/content/cell").setTexture(pixel(9)); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new scene for each case, so that a change left by one case cannot make the next one ask
    // for a paint.
    Screen screen;
    c.change(screen.h);
    // The change goes through a frame first, as it would in the app, before the question is asked.
    screen.h.frame();
    EXPECT_TRUE(screen.needed());
    screen.paintNow();
    screen.h.frame();
    EXPECT_FALSE(screen.needed()) << "painted once, the changed screen is still again";
  }
}

TEST_F(RepaintRuleTest, APanelMovingInNeedsAPaintEveryFrameUntilItRests) {
  h.component<UIAnimation>("Canvas/panel").moveIn();
  int painted = 0;
  for (int i = 0; i < 60; ++i) {
    h.frame();
    // The first frame equal to the painted one ends the count. Each moving frame is painted before
    // the next is judged, so the comparison is between neighbours.
    if (!needed()) break;
    paintNow();
    ++painted;
  }
  // The default move-in lasts 0.3 s: some 18 frames at 60 Hz, every one of them drawn.
  EXPECT_GE(painted, 17);
  // 0.3 s at 60 frames a second is 18 frames; the bounds leave room for a frame or two at the
  // start and the end.
  EXPECT_LE(painted, 20);
  h.frame();
  EXPECT_FALSE(needed());
}

TEST_F(RepaintRuleTest, APressedButtonIsDrawnPressedAndAgainWhenReleased) {
  // The pressed object is no part of the scene. It is handed to the frame from outside, so no
  // engine frame is needed between these checks.
  const Object* button = &h.object("Canvas/panel/button");
  EXPECT_TRUE(needed(button));
  paintNow(button);
  EXPECT_FALSE(needed(button));
  // Release is a change as well: the last painted frame shows the button pressed, and this one
  // does not.
  EXPECT_TRUE(needed(nullptr));
}

// Video frames: each is a new texture, however alike their pixels are.
TEST_F(RepaintRuleTest, EachNewTextureIsANewPictureAndThePaintedOneIsKeptAlive) {
  auto& video = h.object("Canvas/panel/scroll/content/cell").addComponent<RawImage>();
  // A weak pointer watches the texture without keeping it alive.
  std::weak_ptr<Texture> first;
  {
    // The local pointer is moved into the component, so after this block the test itself holds no
    // strong reference.
    TexturePtr frame1 = pixel(7);
    first = frame1;
    video.texture = std::move(frame1);
  }
  h.frame();
  EXPECT_TRUE(needed());
  paintNow();
  // The component lets go of the first texture here, which leaves the painted frame as its holder.
  // The new texture has the same grey, so comparing pixels would miss the change.
  video.texture = pixel(7);
  EXPECT_FALSE(first.expired()) << "the painted frame holds its picture, so no new one takes its address";
  h.frame();
  EXPECT_TRUE(needed());
  paintNow();
  EXPECT_TRUE(first.expired()) << "and lets it go once another is painted";
  h.frame();
  EXPECT_FALSE(needed());
}

TEST_F(RepaintRuleTest, LeavingOutTheEditedInputDropsOnlyItsTextItem) {
  const Object* input = &h.object("Canvas/panel/input");
  UiFrame drawn = frame();
  std::size_t before = drawn.items.size();
  // Null means that no field is being edited, and nothing is removed.
  drawn.leaveOutInput(nullptr);
  EXPECT_EQ(drawn.items.size(), before);
  drawn.leaveOutInput(input);
  // The field is drawn as more than one item with the same object: its text and its background
  // image. Removing by object alone would take both, so the kind must match too.
  ASSERT_EQ(drawn.items.size(), before - 1);
  for (const auto& item : drawn.items)
    EXPECT_FALSE(item.object == input && item.kind == UiDrawItem::Kind::Input);
  EXPECT_TRUE(std::any_of(drawn.items.begin(), drawn.items.end(), [&](const UiDrawItem& item) {
    return item.object == input && item.kind == UiDrawItem::Kind::Image;
  })) << "the field's own background is still the canvas's to draw";
}

}  // namespace
}  // namespace rehearse
