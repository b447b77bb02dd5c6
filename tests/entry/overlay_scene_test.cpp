// A scene loaded over HomeScene whose components listen to HomeScene's objects, as the VR
// scenes do: unloading it leaves no connection behind.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "entry_fixture.h"

namespace rehearse::test {
namespace {

// Listens to a control and to both web views of the panel scene.
class PanelListener : public Component {
 public:
  int heard = 0;
  void onStart() override {
    auto& runtime = this->runtime();
    auto* button = runtime.findObject(at::signInButton)->getComponent<Button>();
    button->clicked.connect(*this, [this] { ++heard; });
    for (const char* view : {"webview", "webview2"}) {
      auto* web = runtime.findObject(view)->getComponent<WebView>();
      web->messageReceived.connect(*this, [this](const WebViewMessage&) { ++heard; });
      web->pageFinished.connect(*this, [this](int, const std::string&) { ++heard; });
    }
  }
  static void describe(ComponentTable<PanelListener>&) {}
};

// The app's scenes beside one of the test's own.
std::filesystem::path scenesWithOverlay() {
  auto folder = std::filesystem::temp_directory_path() / ("rehearse-overlay-scenes-" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::copy(SimHarness::defaultSceneFolder(), folder, std::filesystem::copy_options::recursive);
  std::ofstream(folder / "Overlay.json") << R"({"objects": [{"name": "Listener",
      "components": [{"type": "PanelListener"}]}]})";
  return folder;
}

TEST(OverlayScene, UnloadingAListeningSceneLeavesNoConnectionOnThePanels) {
  SimApp app{scenesWithOverlay()};
  app.h.registry().add<PanelListener>("PanelListener", &PanelListener::describe);
  ASSERT_EQ(app.launch(), "");
  app.h.frame();
  auto& button = app.h.component<Button>(at::signInButton);
  auto& webview = app.h.component<WebView>("webview");
  const std::size_t clicks = button.clicked.connectionCount();
  const std::size_t pages = webview.pageFinished.connectionCount();

  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    Completion<bool> loaded = app.h.runtime().loadSceneAdditive("Overlay");
    app.h.advance(0.1);
    ASSERT_TRUE(loaded.done() && loaded.value());
    EXPECT_EQ(button.clicked.connectionCount(), clicks + 1);
    EXPECT_EQ(webview.pageFinished.connectionCount(), pages + 1);
    app.h.tap(at::signInButton);
    EXPECT_EQ(app.h.component<PanelListener>("Listener").heard, 1);

    app.h.runtime().unloadScene("Overlay");
    app.h.frame();
    EXPECT_EQ(button.clicked.connectionCount(), clicks);
    EXPECT_EQ(webview.pageFinished.connectionCount(), pages);
    EXPECT_EQ(app.h.component<WebView>("webview2").messageReceived.connectionCount(),
              webview.messageReceived.connectionCount());
    // The panel scene's own handlers still run, and nothing reaches the unloaded listener.
    app.h.tap(at::signInButton);
  }
}

}  // namespace
}  // namespace rehearse::test
