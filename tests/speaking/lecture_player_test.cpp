// The lecture video of a module: its start, the surfaces taking the video's shape on the first
// played frame, the slider's pace, seeking, the speeds and the full-screen view that follows
// the phone's orientation.
#include "engine/video_player.h"
#include "interpreting/interpreting_events.h"
#include "runtime/sim/sim_media.h"
#include "speaking_fixture.h"

namespace rehearse::test {
namespace {

const std::string lectureUrl = "https://media.test/video/ps2.mp4";

class LecturePlayer : public SpeakingTest {
 protected:
  void SetUp() override {
    SpeakingTest::SetUp();
    scriptDocuments();
    // The tests derive their expected numbers from this video: 901 frames at 1280 by 720.
    h.video().videos[lectureUrl] = {901, 30, 1280, 720};
    openModule(2);
  }
  SimVideoPlayer& player() { return *h.video().player("videoPlayer"); }
  RectTransform& rect(const std::string& path) { return h.component<RectTransform>(path); }
  Slider& slider() { return h.component<Slider>(at::psSlider); }
  // Gives the name of the picture a lecture control shows at the moment, which is how the tests
  // read its state.
  std::string control(const std::string& name) { return picture(at::psLectureControls + "/" + name); }
};

TEST_F(LecturePlayer, TheFirstPlayedFrameShapesTheSurfacesAndPlacesTheControls) {
  // One side of each surface is fixed and the other must follow from the video. A width of 1000
  // gives a height of 1000 * 720 / 1280 = 562.5, and a height of 1080 gives a width of 1080 * 1280
  // / 720 = 1920.
  rect(at::psLectureSurface).sizeDelta.x = 1000;
  rect(at::psFullScreenSurface).sizeDelta.y = 1080;
  // Read before the lecture opens, because the expected place of the controls is worked out from
  // it: the surface's height and a gap of 10 below this point.
  float surfaceY = rect(at::psLectureSurface).anchoredPosition.y;
  h.tap(at::psTab(3));
  EXPECT_TRUE(h.isOpen(at::psLecture));
  EXPECT_EQ(rect(at::psLectureSurface).sizeDelta.y, 0) << "empty until the size is known";
  EXPECT_TRUE(h.isOpen(at::loading));
  EXPECT_EQ(picture(at::psMenu), "EN/PSMenu3");
  EXPECT_EQ(picture(at::psLecture + "/VLModuleTitle"), "EN/PSTitleM2");
  // Other calls may appear too, and the order is not checked.
  EXPECT_THAT(player().calls, testing::IsSupersetOf(std::vector<std::string>{
                                 "setUrl:" + lectureUrl, "prepare", "play"}));
  EXPECT_TRUE(h.logged(lectureUrl));

  h.advance(0.1);
  EXPECT_FLOAT_EQ(rect(at::psLectureSurface).sizeDelta.y, 562.5f);
  EXPECT_EQ(rect(at::psLectureSurface).sizeDelta.x, 1000);
  EXPECT_FLOAT_EQ(rect(at::psFullScreenSurface).sizeDelta.x, 1920);
  EXPECT_FLOAT_EQ(rect(at::psLectureControls).anchoredPosition.y, surfaceY - 562.5f - 10);
  EXPECT_FALSE(h.isOpen(at::loading));
  EXPECT_FALSE(events().setVideoAspectRatio);
  EXPECT_TRUE(h.logged("1280 720 0"));
  EXPECT_EQ(control("VLBtnPlayPause"), "btn_pause2");
  EXPECT_EQ(h.component<RawImage>(at::psLectureSurface).texture, player().texture());

  auto logged = h.http().requestsTo(serviceUrl("api/userlog.php"));
  // Opening the lecture must be reported once, not again when the first frame arrives.
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0].field("op"), "lecture");
  EXPECT_EQ(logged[0].field("category"), "publicspeaking");
  EXPECT_EQ(logged[0].field("module"), "2");

  h.tap(at::psLectureControls + "/VLBtnPlayPause");
  h.frame();
  EXPECT_FALSE(player().isPlaying());
  EXPECT_EQ(control("VLBtnPlayPause"), "btn_play2");
  // Pausing puts the frame count back to zero, the rule the slider's pace depends on.
  EXPECT_EQ(events().counter, 0);
}

TEST_F(LecturePlayer, TheSliderMovesEveryHundredFramesOfUninterruptedPlay) {
  h.tap(at::psTab(3));
  h.frame();
  // A marker far from the real position: while the slider still reads 0.9, playback has not moved
  // it. Near frame 100 playback would set about 100 / 901 = 0.11.
  slider().setValue(0.9f);
  while (events().counter < 99) h.frame();
  EXPECT_EQ(slider().value, 0.9f);
  h.frame();
  EXPECT_EQ(events().counter, 100);
  EXPECT_FLOAT_EQ(slider().value, float(double(player().frame()) / 901));
  // The marker again, this time with a pause and a resume between the two counts. The 99 frames
  // that follow are one short of a full count, so the slider must stay put.
  slider().setValue(0.9f);
  h.tap(at::psLectureControls + "/VLBtnPlayPause");
  h.frame();
  h.tap(at::psLectureControls + "/VLBtnPlayPause");
  for (int i = 0; i < 99; ++i) h.frame();
  EXPECT_EQ(slider().value, 0.9f) << "a pause starts the count again";
}

TEST_F(LecturePlayer, ReleasingTheSliderSeeksAndPlaysOnHalfASecondLater) {
  h.tap(at::psTab(3));
  h.advance(0.2);
  slider().beginDrag();
  // Taking hold of the slider already pauses playback, before any new value is set.
  EXPECT_FALSE(player().isPlaying());
  slider().setValue(0.5f);
  slider().endDrag();
  // Half of 901 is 450.5, and the fraction is dropped. The log line shows the target frame and the
  // frame count.
  EXPECT_EQ(player().calls.back(), "frame:450");
  EXPECT_TRUE(h.logged("450 901"));
  // The two checks, 0.4 s and 0.6 s after the release, enclose the half second at which playback
  // resumes.
  h.advance(0.4);
  EXPECT_FALSE(player().isPlaying());
  h.advance(0.2);
  EXPECT_TRUE(player().isPlaying());
}

TEST_F(LecturePlayer, EachSpeedSelectsItsPicture) {
  struct Case {
    float speed;
    std::string half, normal, fast;
  };
  const Case cases[] = {
      {1, "btn_speed_1_off", "btn_speed_2_on2", "btn_speed_3_off"},
      {0.75f, "btn_speed_1_on2", "btn_speed_2_off", "btn_speed_3_off"},
      {1.25f, "btn_speed_1_off", "btn_speed_2_off", "btn_speed_3_on2"},
  };
  h.tap(at::psTab(3));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    // The speed goes directly to the handler, without a tap on a button. One picture of the three
    // is the selected one, and 0.75 selects the control named VLBtnHalfSpeed.
    events().speedTapped(c.speed);
    EXPECT_EQ(player().playbackSpeed(), c.speed);
    EXPECT_EQ(control("VLBtnHalfSpeed"), c.half);
    EXPECT_EQ(control("VLBtnNormalSpeed"), c.normal);
    EXPECT_EQ(control("VLBtnFastSpeed"), c.fast);
  }
}

TEST_F(LecturePlayer, TheFullScreenViewFollowsThePhoneWhileTheLectureIsShown) {
  struct Case {
    DeviceOrientation turn;
    bool open;
    float rotation;
  };
  // The rows are a sequence, each starting from the state the last one left. Upside down keeps the
  // 270 of the left turn and face up keeps the 90 of the right turn. Upright closes the view but
  // leaves the rotation at 90.
  const Case cases[] = {
      {DeviceOrientation::LandscapeLeft, true, 270},
      {DeviceOrientation::PortraitUpsideDown, true, 270},
      {DeviceOrientation::LandscapeRight, true, 90},
      {DeviceOrientation::FaceUp, true, 90},
      {DeviceOrientation::Portrait, false, 90},
  };
  h.tap(at::psTab(3));
  settle();
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.turn));
    h.device().orientation = c.turn;
    h.frame();
    EXPECT_EQ(h.isOpen(at::psFullScreen), c.open);
    EXPECT_EQ(rect(at::psFullScreenSurface).rotation, c.rotation);
  }
  // The phone is upright here, so it is the button that opens the view. It also sets the rotation
  // to 270, although the last turn had left 90.
  h.tap(at::psLectureControls + "/VLBtnFullscreen");
  EXPECT_TRUE(h.isOpen(at::psFullScreen));
  EXPECT_EQ(rect(at::psFullScreenSurface).rotation, 270);

  h.device().orientation = DeviceOrientation::Portrait;
  h.frame();
  tapAndWait(at::psTab(2));
  // The same turn opened the view in the first row; with the panel of tab 2 shown it must do
  // nothing.
  h.device().orientation = DeviceOrientation::LandscapeLeft;
  h.frame();
  EXPECT_FALSE(h.isOpen(at::psFullScreen)) << "another panel keeps it closed";
}

TEST_F(LecturePlayer, BackFromTheLectureRewindsItAndOpensTheModule) {
  h.tap(at::psTab(3));
  h.advance(2.1);
  // Moves the slider off zero, so that the zero at the end proves a reset and not a value that was
  // there all along.
  slider().setValue(0.3f);
  h.tap(at::psBack);
  settle();
  EXPECT_TRUE(h.isOpen(at::psModule));
  EXPECT_FALSE(h.isOpen(at::psLecture));
  EXPECT_FALSE(player().isPlaying());
  EXPECT_EQ(player().calls.back(), "frame:0");
  EXPECT_EQ(slider().value, 0);
}

// Without a first frame nothing else would end the loading while the activity log is slow, and
// a black surface would not say why.
TEST_F(LecturePlayer, AVideoThatCannotBePlayedEndsTheLoadingAndSaysSo) {
  struct Case {
    std::string language, message;
  };
  const Case cases[] = {
      {"EN", "The video could not be loaded. Check your connection and try again."},
      {"SC", "视频未能加载。请检查网络连接，然后再试。"},
  };
  // The log request is answered after 30 s, long after the check at 0.5 s, so its reply cannot be
  // what ends the loading.
  h.http().replyPrefix(serviceUrl("api/userlog.php"),
                       SimReply::ok(R"({"status_message":"ok"})", 30));
  // The video stays known to the player but fails with this text, which must then appear in the
  // app's log.
  h.video().videos[lectureUrl].error = "unsupported stream";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    // Set before the lecture is opened, so that the failure message comes in this language.
    h.component<InterpretingEvents>("EventSystem").lang = c.language;
    h.tap(at::psTab(3));
    h.advance(0.5);
    EXPECT_FALSE(h.isOpen(at::loading));
    EXPECT_TRUE(h.isOpen("Canvas/uploadProblemMsg"));
    EXPECT_EQ(h.component<Text>("Canvas/uploadProblemMsg").text, c.message);
    EXPECT_TRUE(h.logContains("The video could not be played: unsupported stream"));
    h.advance(2);
    h.tap(at::psBack);
    settle();
    EXPECT_TRUE(h.isOpen(at::psModule));
    h.advance(6);
  }
}

}  // namespace
}  // namespace rehearse::test
