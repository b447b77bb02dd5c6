// The back key over the public speaking module's panels with a Back or Close control: it does
// what that control does.
#include "platform/keyboard.h"
#include "runtime/sim/sim_media.h"
#include "speaking_fixture.h"

namespace rehearse::test {
namespace {

const std::string lectureUrl = "https://media.test/video/ps2.mp4";

class SpeakingBackKey : public SpeakingTest {
 protected:
  void SetUp() override {
    SpeakingTest::SetUp();
    scriptDocuments();
    // Gives the simulated player a video of 901 frames at 1280 by 720 for the lecture's address.
    h.video().videos[lectureUrl] = {901, 30, 1280, 720};
  }
  // The first frame handles the key; the 2.1 simulated seconds after it let the change of panels
  // run before the caller looks at them.
  void back() {
    h.pressKey(Keyboard::Escape);
    h.frame();
    h.advance(2.1);
  }
};

TEST_F(SpeakingBackKey, LeavesTheFullScreenVideoThenTheLectureThenTheModule) {
  openModule(2);
  tapAndWait(at::psTab(3));
  h.tap(at::psLectureControls + "/VLBtnFullscreen");
  ASSERT_TRUE(h.isOpen(at::psFullScreen));
  // The rows form one walk: each press starts from the panel the row before left open, so their
  // order matters. The last press leaves the module itself.
  const std::string steps[][2] = {
      {at::psFullScreen, at::psLecture},  // what closes, what is open after
      {at::psLecture, at::psModule},
      {at::psModule, at::psTOC},
      {at::psTOC, at::psLanding},
      {at::ps, at::landing},
  };
  for (const auto& [closed, open] : steps) {
    back();
    EXPECT_FALSE(h.isOpen(closed)) << closed;
    EXPECT_TRUE(h.isOpen(open)) << open;
  }
  // Each of the five presses had something to close, so none may send the app to the background.
  EXPECT_EQ(h.device().movesToBackground, 0);
}

TEST_F(SpeakingBackKey, ClosesThePreVRPanelAsItsCloseDoes) {
  // With the record request answered by an error, the panel still has to open.
  h.http().replyPrefix(serviceUrl("api/get_speak_vr_practice_record.php"), SimReply::withStatus(500, ""));
  openVRPractice();
  ASSERT_TRUE(view().sendCommand("practice://create?recordid=7"));
  h.advance(3);
  ASSERT_TRUE(h.isOpen(at::psPreVR));
  back();
  EXPECT_FALSE(h.isOpen(at::psPreVR));
  // One press closes the upper panel and leaves the one beneath it open.
  EXPECT_TRUE(h.isOpen(at::psVRPractice));
}

}  // namespace
}  // namespace rehearse::test
