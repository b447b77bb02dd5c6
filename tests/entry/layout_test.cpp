// The one-time portrait layout: SetRect on single elements, the landing panel's own elements and
// the factors HomeEvents reports, all from the canvas width over the design width of 1284.
#include "entry/set_rect.h"
#include "entry_fixture.h"

namespace rehearse::test {
namespace {

// Loads scenes on the simulated phone and compares the RectTransforms after the first portrait
// layout with expected numbers. The SetRect tests launch a scene and read its elements through
// rect(), which puts "Canvas/" before the name. The HomeLayout tests load without a frame, so they
// can set the canvas pixels before the layout reads them; the order of load, canvas size and
// frames therefore matters.
class SetRectLayout : public ::testing::Test {
 protected:
  SetRectLayout() : app(ENTRY_TEST_SCENES) {}
  RectTransform& rect(const std::string& name) { return app.h.component<RectTransform>("Canvas/" + name); }
  SimApp app;
};

TEST_F(SetRectLayout, ScalesTheSizeAlwaysAndThePositionByAlignment) {
  struct Case {
    std::string element;
    Vec2 position, size;
  };
  // Canvas "Canvas" is 642 wide (factor 0.5); "WideCanvas" 2568 (factor 2).
  const std::vector<Case> cases{
      {"keepX", {100, -100}, {150, 200}},     {"scaleBoth", {50, -100}, {150, 200}},
      {"toOrigin", {0, 0}, {150, 200}},       {"otherMode", {100, -200}, {150, 200}},
      {"ownCanvas", {200, -400}, {600, 800}},
  };
  ASSERT_EQ(app.launch("SetRectScene"), "");
  // The launch has already run one frame, so the first pass sees the finished layout. The later
  // passes catch a layout that runs again: a width of 150 would become 75.
  for (int frame = 0; frame < 3; ++frame) {
    for (const Case& c : cases) {
      EXPECT_EQ(rect(c.element).anchoredPosition, c.position) << c.element << " frame " << frame;
      EXPECT_EQ(rect(c.element).sizeDelta, c.size) << c.element << " frame " << frame;
      EXPECT_TRUE(app.h.component<SetRect>("Canvas/" + c.element).UIIsSet);
    }
    app.h.frame();  // once only
  }
}

TEST_F(SetRectLayout, WaitsForTheFirstLayoutInPortrait) {
  // Turned before the launch, because the launch runs the first frame and would lay out at once in
  // portrait.
  app.h.device().screen = ScreenOrientation::LandscapeLeft;
  ASSERT_EQ(app.launch("SetRectScene"), "");
  app.h.advance(0.5);
  EXPECT_EQ(rect("scaleBoth").sizeDelta, (Vec2{300, 400}));
  EXPECT_FALSE(app.h.component<SetRect>("Canvas/scaleBoth").UIIsSet);
  app.h.device().screen = ScreenOrientation::Portrait;
  app.h.frame();
  EXPECT_EQ(rect("scaleBoth").sizeDelta, (Vec2{150, 200}));
}

class HomeLayout : public EntryTest {};

TEST_F(HomeLayout, HomeEventsLogsTheWidthAndHeightFactorsOnceAtTheFirstPortraitLayout) {
  struct Case {
    int width, height;
    std::string line;
  };
  // Each factor has its own divisor: 1080 / 1284 gives 0.841121 and 2400 / 2788 gives 0.860832.
  for (const Case& c : {Case{1284, 2788, "1 1"}, Case{642, 1394, "0.5 0.5"}, Case{1080, 2400, "0.841121 0.860832"}}) {
    SimApp phone;
    phone.h.device().screen = ScreenOrientation::LandscapeRight;
    ASSERT_EQ(phone.h.load("HomeScene"), "");
    auto& canvas = phone.h.component<Canvas>("Canvas");
    canvas.pixelWidth = c.width;
    canvas.pixelHeight = c.height;
    phone.h.frame();
    phone.h.device().screen = ScreenOrientation::Portrait;  // the controller asked for it at start
    phone.h.advance(0.2);
    auto lines = phone.h.logTexts();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), c.line), 1) << c.line;
  }
}

TEST_F(HomeLayout, LandingScalesItsFourElementsBySizeAndVerticalPositionOnly) {
  std::vector<std::string> elements{at::interpretingTile, at::speakingTile, at::greetings, at::topBar};
  ASSERT_EQ(h.load("HomeScene"), "");
  struct Designed {
    Vec2 anchoredPosition, sizeDelta;
  };
  // Copied before the first frame, because the layout writes its results into these same
  // RectTransforms.
  std::vector<Designed> designed;
  for (auto& path : elements)
    designed.push_back({h.component<RectTransform>(path).anchoredPosition, h.component<RectTransform>(path).sizeDelta});
  auto& canvas = h.component<Canvas>("Canvas");
  // 963 / 1284 is exactly 0.75, so the floats can be compared for equality. The height factor
  // would be 2000 / 2788, about 0.717, so a y scaled by height fails.
  canvas.pixelWidth = 963;  // three quarters of the design width
  canvas.pixelHeight = 2000;
  h.advance(0.2);
  for (std::size_t i = 0; i < elements.size(); ++i) {
    auto& now = h.component<RectTransform>(elements[i]);
    EXPECT_EQ(now.sizeDelta, designed[i].sizeDelta * 0.75f) << elements[i];
    EXPECT_EQ(now.anchoredPosition.y, designed[i].anchoredPosition.y * 0.75f) << elements[i];
    EXPECT_EQ(now.anchoredPosition.x, designed[i].anchoredPosition.x) << elements[i];
  }
}

}  // namespace
}  // namespace rehearse::test
