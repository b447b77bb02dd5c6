// The short message about what became of a recording, seen as a user sees it: over every panel
// and, for the few seconds it is up, over the page of a web view too.
#include <filesystem>
#include <fstream>

#include "core/prefs_keys.h"
#include "engine/web_view.h"
#include "interpreting_fixture.h"
#include "on_top.h"

namespace rehearse::test {
namespace {

const std::string problem = "Canvas/uploadProblemMsg";
const std::string report = "Canvas/panelReports/panelReport";

class RecordingMessage : public InterpretingTest {
 protected:
  void SetUp() override {
    InterpretingTest::SetUp();
    scriptDocuments();
    h.http().replyPrefix(serviceUrl("api/"), SimReply::ok(R"({"status_message":"ok"})"));
    openModule(2);
  }
  PrefsStore& prefs() { return services.prefs; }
  void writeRecording() {
    Bytes mp3 = mp3Of(3);
    std::ofstream(h.dataDir() / "presentation0.mp3", std::ios::binary)
        .write(reinterpret_cast<const char*>(mp3.data()), std::streamsize(mp3.size()));
  }
};

// The practice page the user returns to after a talk lies over every panel: it steps aside for
// the message about the talk's recording and for the talk's report, and comes back after them
// unless the user closed it.
TEST_F(RecordingMessage, APageStepsAsideForIt) {
  struct Case {
    std::string what;
    bool closedMeanwhile;
  };
  h.http().reply(siteUrl("api/upload_speaking_audio.php"), SimReply::connectionFailure("no route"));
  for (const Case& c : {Case{"left open", false}, Case{"closed meanwhile", true}}) {
    SCOPED_TRACE(c.what);
    writeRecording();
    view().setCurrentUrl(siteUrl("speaking/practice.php"));
    auto& page = h.component<WebView>("webview");
    page.setReferenceRect(&h.component<RectTransform>("Canvas/fullscreenWebviewRefRect"));
    page.updateFrame();
    page.show(Fade::No, Edge::None, 0);
    h.frame();
    ASSERT_TRUE(view().visible());
    prefs().setString(prefs::PSVRExitAction, "PENDINGSAVE");
    events().PSVRSave();
    int framesShown = 0;
    for (int frame = 0; frame < 600 && (framesShown == 0 || h.isOpen(problem)); ++frame) {
      if (h.isOpen(problem)) {
        ++framesShown;
        ASSERT_TRUE(onTopAndOnScreen(h, problem)) << "after " << framesShown << " frames";
        if (c.closedMeanwhile && framesShown == 60) ASSERT_TRUE(view().sendCommand("close://"));
      }
      h.frame();
    }
    EXPECT_GT(framesShown, 60);
    // The talk's report is up over the page too; the page comes back once it is closed.
    ASSERT_TRUE(h.isOpen(report));
    EXPECT_FALSE(view().visible());
    h.tap(report + "/btnCloseReport");
    h.frame();
    EXPECT_EQ(view().visible(), !c.closedMeanwhile);
  }
}

}  // namespace
}  // namespace rehearse::test
