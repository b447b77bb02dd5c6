// The assembled window: the canvas follows the window's pixel size, the screen turns for
// landscape, and the automation mode's taps go through the widget's own mouse handling.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <filesystem>

#include "engine/component_type.h"
#include "engine/runtime.h"
#include "engine/ui.h"
#include "runtime/qt/phone_window.h"
#include "runtime/qt/qt_device.h"
#include "runtime/qt/qt_platform.h"
#include "runtime/qt/window_script_host.h"

namespace rehearse {
namespace {

// Each test assembles the platform window, loads a scene into a runtime and lets the frame loop
// draw before it looks, since turning the screen or changing the scene takes further frames to
// show. Input is sent through the script host, which answers with an empty string for success or
// with the reason for a failure. The results are then read from the scene: canvas size, click
// count and input text.
class QtWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(runtime.loadSceneNow("Controls"), "");
    platform.window().show();
    platform.run(runtime);
    frames(3);
    auto* button = runtime.findObject("Canvas/panel/button")->getComponent<Button>();
    button->clicked.connect(*button, [this] { ++clicks; });
    // The scene is laid out for the design canvas; on this small window the controls are
    // brought on screen as the layout steps would.
    place("Canvas/panel/button", {0, 150});
    place("Canvas/panel/input", {0, -150});
    frames(1);
  }
  void place(const char* path, Vec2 at) {
    auto* rt = runtime.findObject(path)->getComponent<RectTransform>();
    rt->anchoredPosition = at;
    rt->sizeDelta = {200, 60};
  }
  void TearDown() override { std::filesystem::remove_all(data); }

  // Lets the frame loop run until `count` more frames have been drawn.
  void frames(long count) {
    // Counted from the present frame number. If the loop stalls, this returns after 10 s without
    // failing, and the test's own checks then report what is missing.
    long until = runtime.frameCount() + count;
    QElapsedTimer t;
    t.start();
    while (runtime.frameCount() < until && t.elapsed() < 10000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  Canvas& canvas() { return *runtime.findObject("Canvas")->getComponent<Canvas>(); }
  QSize windowPixels() {
    auto& w = platform.window();
    // Widget sizes are in device-independent units: a window 360 wide at a ratio of 2 is 720
    // pixels.
    return QSize(int(w.width() * w.devicePixelRatioF()), int(w.height() * w.devicePixelRatioF()));
  }

  std::filesystem::path data = std::filesystem::temp_directory_path() / ("rehearse-qt-window-" + std::to_string(::getpid()));
  // The comma expression creates the folder before the platform receives its path, so `data` has
  // to be declared above.
  QtPlatform platform{(std::filesystem::create_directories(data), data),
                      {data / "pictures", data / "sounds", data / "videos"},
                      ServiceConfig{}};
  ComponentRegistry registry;
  Runtime runtime{platform.platform(), registry, QT_TEST_SCENES};
  WindowScriptHost host{platform};
  int clicks = 0;
};

TEST_F(QtWindowTest, TheCanvasIsTheWindowInPixelsAndTurnsForLandscape) {
  EXPECT_EQ(QSize(canvas().pixelWidth, canvas().pixelHeight), windowPixels());
  EXPECT_LT(canvas().pixelWidth, canvas().pixelHeight);

  platform.device().setScreenOrientation(ScreenOrientation::LandscapeLeft);
  frames(2);
  EXPECT_GT(canvas().pixelWidth, canvas().pixelHeight);
  EXPECT_EQ(QSize(canvas().pixelWidth, canvas().pixelHeight), windowPixels());

  // Under auto-rotation the screen follows the phone.
  platform.device().setScreenOrientation(ScreenOrientation::AutoRotation);
  EXPECT_EQ(host.orientation("portrait"), "");
  frames(2);
  EXPECT_LT(canvas().pixelWidth, canvas().pixelHeight);
  EXPECT_EQ(host.orientation("landscape-right"), "");
  frames(2);
  EXPECT_EQ(platform.device().screenOrientation(), ScreenOrientation::LandscapeRight);
  EXPECT_GT(canvas().pixelWidth, canvas().pixelHeight);
}

TEST_F(QtWindowTest, ScriptTapsGoThroughTheWidgetAndFailWhenCovered) {
  Object& button = *runtime.findObject("Canvas/panel/button");
  EXPECT_EQ(host.tap(button), "");
  EXPECT_EQ(clicks, 1);
  runtime.findObject("Canvas/overlay")->setActive(true);
  // The overlay has to be drawn once before the tap, so that it is in place when the widget looks
  // for what was hit.
  frames(1);
  EXPECT_EQ(host.tap(button), "the tap landed on Canvas/overlay, which covers Canvas/panel/button");
  // Still one: the covered tap returned its reason and did not reach the button.
  EXPECT_EQ(clicks, 1);
}

TEST_F(QtWindowTest, TypingGoesThroughTheNativeLineEditIntoTheInput) {
  auto& input = *runtime.findObject("Canvas/panel/input")->getComponent<InputField>();
  std::vector<std::string> changes;
  input.textChanged.connect(input, [&](const std::string& text) { changes.push_back(text); });
  EXPECT_EQ(host.type(input.object(), "李 ada"), "");
  EXPECT_EQ(input.text, "李 ada");
  // The text is one Chinese character, a space and three letters: 5 characters in 7 UTF-8 bytes.
  // Five changes therefore show typing by character, not by byte or as one block.
  EXPECT_EQ(changes.size(), 5u) << "one change per character typed";
  EXPECT_EQ(host.type(*runtime.findObject("Canvas/panel/button"), "x"),
            "tapping Canvas/panel/button opened no text input");
}

}  // namespace
}  // namespace rehearse
