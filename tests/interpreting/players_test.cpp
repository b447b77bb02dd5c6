// The lecture and introduction players: starting a video, the surfaces taking its shape on the
// first played frame, the speed pictures, seeking with the slider, the sliders' pace and the
// full-screen overlay that follows the phone's orientation.
#include "engine/video_player.h"
#include "interpreting_fixture.h"
#include "runtime/sim/sim_media.h"

namespace rehearse::test {
namespace {

const std::string lectureUrl = "https://media.test/video/m2.mp4";
const std::string introUrl = "https://media.test/m2-ex1-3";

// Both panels, lecture and introduction, run on the one player named videoPlayer, so a speed or a
// position set on one shows on the other. The videos are registered before the module is opened,
// as a player can only load an address the simulation knows.
class Players : public InterpretingTest {
 protected:
  void SetUp() override {
    InterpretingTest::SetUp();
    scriptDocuments();
    h.http().replyPrefix(serviceUrl("api/"), SimReply::ok(R"({"status_message":"ok"})"));
    h.video().videos[lectureUrl] = {901, 30, 1920, 1080};
    h.video().videos[introUrl] = {300, 30, 1280, 720};
    openModule(2);
  }
  SimVideoPlayer& player() { return *h.video().player("videoPlayer"); }
  RectTransform& rect(const std::string& path) { return h.component<RectTransform>(path); }
  Slider& slider(const std::string& path) { return h.component<Slider>(path); }
  void openLecture() { tapAndWait(at::bottomMenu(3)); }
};

// Follows the lecture from the tap through the first played frame to a pause. The width is set to
// 1000, so a 1920 by 1080 video needs a height of 1000 * 1080 / 1920 = 562.5, and the controls
// move to 10 below the surface's new lower edge.
TEST_F(Players, TheLecturePlaysAndItsSurfaceTakesTheVideosShapeOnTheFirstPlayedFrame) {
  rect(at::lectureSurface).sizeDelta.x = 1000;
  float surfaceY = rect(at::lectureSurface).anchoredPosition.y;
  // A plain tap without waiting, since the empty surface and the loading panel can only be seen
  // before the first frame is played.
  h.tap(at::bottomMenu(3));
  EXPECT_TRUE(h.isOpen(at::lecture));
  EXPECT_EQ(rect(at::lectureSurface).sizeDelta.y, 0) << "empty until the video's size is known";
  EXPECT_TRUE(h.isOpen(at::loading));
  EXPECT_EQ(picture(at::lecture + "/VLModuleTitle"), "EN/interpretingTitleM2");
  // Checks that these calls were made, not their order, and allows others beside them.
  EXPECT_THAT(player().calls, testing::IsSupersetOf(std::vector<std::string>{
                                 "setUrl:" + lectureUrl, "prepare", "play"}));

  h.advance(0.1);
  EXPECT_FLOAT_EQ(rect(at::lectureSurface).sizeDelta.y, 562.5f);
  EXPECT_EQ(rect(at::lectureSurface).sizeDelta.x, 1000);
  EXPECT_FLOAT_EQ(rect(at::lectureControls).anchoredPosition.y, surfaceY - 562.5f - 10);
  EXPECT_FALSE(h.isOpen(at::loading));
  EXPECT_FALSE(events().setVideoAspectRatio);
  EXPECT_EQ(h.component<RawImage>(at::lectureSurface).texture, player().texture())
      << "the surface shows the player's frames";
  EXPECT_EQ(picture(at::lectureControls + "/VLBtnPlayPause"), "btn_pause");

  auto logged = h.http().requestsTo(serviceUrl("api/userlog.php"));
  // Opening the lecture is logged once, with the exercise the module stands on.
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0].field("op"), "lecture");
  EXPECT_EQ(logged[0].field("ex"), "ex1_elementary");

  h.tap(at::lectureControls + "/VLBtnPlayPause");
  h.frame();
  EXPECT_FALSE(player().isPlaying());
  EXPECT_EQ(picture(at::lectureControls + "/VLBtnPlayPause"), "btn_play");
  // The count of played frames, which paces the sliders, is back at 0 after the pause.
  EXPECT_EQ(events().counter, 0);
}

// The buttons stay off until the video plays, so a tap cannot reach a player with nothing loaded.
// The height is checked against whatever width the scene gives; multiplying by 720 first keeps the
// sum in floating point, where 720 / 1280 alone would be 0.
TEST_F(Players, TheIntroductionTurnsItsControlsOnOnceItsVideoPlays) {
  tapAndWait(at::bottomMenu(4));
  EXPECT_FALSE(h.component<Button>(at::introControls + "/introBtnPlayPause").interactable);
  h.tap(at::icon("btnIntro"));
  EXPECT_TRUE(h.isOpen(at::intro));
  EXPECT_FALSE(h.isOpen(at::practiceIcons));
  h.advance(0.1);
  float width = rect(at::intro + "/introRawImage").sizeDelta.x;
  EXPECT_FLOAT_EQ(rect(at::intro + "/introRawImage").sizeDelta.y, width * 720 / 1280);
  for (auto name : {"introBtnPlayPause", "introBtnHalfSpeed", "introBtnNormalSpeed",
                    "introBtnFastSpeed", "introBtnFullscreen"})
    EXPECT_TRUE(h.component<Button>(at::introControls + "/" + name).interactable) << name;
  auto logged = h.http().requestsTo(serviceUrl("api/userlog.php"));
  // Earlier steps may have logged too, so only the latest entry is looked at.
  ASSERT_FALSE(logged.empty());
  EXPECT_EQ(logged.back().field("op"), "intro");
}

// Each speed must light its own picture and switch the other two off, on both sets of controls
// though only the lecture is open. Only the normal speed's picture has the language in its name.
TEST_F(Players, EachSpeedShowsItsPictureOnBothPlayers) {
  openLecture();
  struct Case {
    float speed;
    std::string half, normal, fast;
  };
  const Case cases[] = {
      {1.5f, "btn_speed_1_off", "btn_speed_2_off_EN", "btn_speed_3_on"},
      {0.5f, "btn_speed_1_on", "btn_speed_2_off_EN", "btn_speed_3_off"},
      {1.0f, "btn_speed_1_off", "btn_speed_2_on_EN", "btn_speed_3_off"},
  };
  for (const Case& c : cases) {
    events().speedTapped(c.speed);
    EXPECT_EQ(player().playbackSpeed(), c.speed);
    for (auto [controls, prefix] : {std::pair{at::lectureControls, "/VL"},
                                    std::pair{at::introControls, "/intro"}}) {
      EXPECT_EQ(picture(controls + prefix + "BtnHalfSpeed"), c.half) << c.speed;
      EXPECT_EQ(picture(controls + prefix + "BtnNormalSpeed"), c.normal) << c.speed;
      EXPECT_EQ(picture(controls + prefix + "BtnFastSpeed"), c.fast) << c.speed;
    }
  }
  // The loop calls the handler directly; this tap goes through the scene's button and checks the
  // value wired to it. The loop ended at 1.0, so 1.5 can only come from the tap.
  h.tap(at::lectureControls + "/VLBtnFastSpeed");
  EXPECT_EQ(player().playbackSpeed(), 1.5f) << "the scene's fast speed";
}

// Half of the lecture's 901 frames gives frame 450. Playback pauses before the seek and resumes
// after half a second: still paused at 0.45, playing again by 0.55.
TEST_F(Players, ReleasingTheSliderSeeksAndResumesHalfASecondLater) {
  openLecture();
  // Drops the calls made while opening, so the exact list below holds only those of the drag.
  player().calls.clear();
  h.drag(at::lectureSlider, 0.5f);
  EXPECT_THAT(player().calls, testing::ElementsAre("pause", "frame:450"));
  EXPECT_TRUE(h.logged("450"));
  h.advance(0.45);
  EXPECT_FALSE(player().isPlaying());
  h.advance(0.1);
  EXPECT_TRUE(player().isPlaying());
}

// Both sliders take the player's position when the frame counter reaches a multiple of 100, and
// stay put in between.
TEST_F(Players, TheSlidersMoveEveryHundredPlayedFrames) {
  openLecture();
  while (events().counter % 100 != 99) h.frame();
  // The loop above stops at a count ending in 99, so the single frame that follows is the one that
  // moves the sliders.
  float before = slider(at::lectureSlider).value;
  h.frame();
  float after = slider(at::lectureSlider).value;
  EXPECT_NE(after, before);
  // The tolerance of 0.01 is about nine of the 901 frames, which leaves room for the player being
  // slightly ahead of the slider.
  EXPECT_NEAR(after, double(player().frame()) / 901, 0.01);
  EXPECT_EQ(slider(at::introSlider).value, after);
  // Ninety-nine more frames bring the count just short of the next hundred.
  for (int i = 0; i < 99; ++i) h.frame();
  EXPECT_EQ(slider(at::lectureSlider).value, after) << "not every frame";
}

// The rows run in sequence, each from the state the one before left. Landscape opens the overlay,
// right at 90 and left at 270; portrait closes it and leaves the rotation as it was; face up and
// upside down change nothing.
TEST_F(Players, TheFullScreenSurfaceFollowsTheOrientationWhileAPlayerIsOpen) {
  openLecture();
  EXPECT_FLOAT_EQ(rect(at::fullScreenSurface).sizeDelta.x,
                  rect(at::fullScreenSurface).sizeDelta.y * 1920 / 1080)
      << "its height stays, its width follows the video";
  struct Turn {
    DeviceOrientation to;
    bool open;
    float rotation;
  };
  const Turn turns[] = {
      {DeviceOrientation::LandscapeRight, true, 90},
      {DeviceOrientation::Portrait, false, 90},
      {DeviceOrientation::LandscapeLeft, true, 270},
      {DeviceOrientation::FaceUp, true, 270},
      {DeviceOrientation::PortraitUpsideDown, true, 270},
      {DeviceOrientation::Portrait, false, 270},
  };
  for (const Turn& turn : turns) {
    h.device().orientation = turn.to;
    h.frame();
    EXPECT_EQ(h.isOpen(at::fullScreen), turn.open) << int(turn.to);
    EXPECT_EQ(rect(at::fullScreenSurface).rotation, turn.rotation) << int(turn.to);
  }
  EXPECT_EQ(h.device().screen, ScreenOrientation::Portrait) << "the app itself stays in portrait";

  // The last turn closed the overlay, so it is the button that opens it here, without the phone
  // being turned.
  h.tap(at::lectureControls + "/VLBtnFullscreen");
  EXPECT_TRUE(h.isOpen(at::fullScreen));
  EXPECT_EQ(rect(at::fullScreenSurface).rotation, 270);
}

// Without a first frame nothing else would take the loading panel away. (The non-VR practice's
// source says so until the user chooses: practice_problem_test.)
TEST_F(Players, AVideoThatCannotBePlayedLetsTheLoadingGoAndSaysSo) {
  for (const auto& url : {lectureUrl, introUrl})
    h.video().videos[url] = {300, 30, 1280, 720, 0, false, "Connection refused"};
  struct Case {
    std::string name, open, panel;
  };
  const Case cases[] = {
      {"lecture", at::bottomMenu(3), at::lecture},
      {"intro", at::icon("btnIntro"), at::intro},
  };
  const std::string problem = "Canvas/uploadProblemMsg";
  for (const Case& c : cases) {
    // The introduction's icon lies behind the fourth bottom menu entry, so that has to be opened
    // first.
    if (c.name != "lecture") tapAndWait(at::bottomMenu(4));
    h.tap(c.open);
    h.advance(0.7);
    EXPECT_FALSE(h.isOpen(at::loading)) << c.name;
    EXPECT_TRUE(h.isOpen(c.panel)) << c.name;
    EXPECT_TRUE(h.isOpen(problem)) << c.name;
    EXPECT_EQ(h.component<Text>(problem).text,
              "The video could not be loaded. Check your connection and try again.")
        << c.name;
    EXPECT_TRUE(h.logContains("Connection refused")) << c.name;
    // Unlike the practice's problem panel, this message goes away by itself.
    h.advance(5);
    EXPECT_FALSE(h.isOpen(problem)) << c.name;
  }
}

// Going back closes the lecture but leaves the overlay open. With a player open, LandscapeRight
// would turn the surface to 90; here the turn closes the overlay and the rotation stays at 270.
TEST_F(Players, TurningWithNoPlayerOpenOnlyHidesTheOverlay) {
  openLecture();
  events().setFullScreenVideo();
  tapAndWait(at::back);
  ASSERT_FALSE(h.isOpen(at::lecture));
  ASSERT_TRUE(h.isOpen(at::fullScreen));
  h.device().orientation = DeviceOrientation::LandscapeRight;
  h.frame();
  EXPECT_FALSE(h.isOpen(at::fullScreen));
  EXPECT_EQ(rect(at::fullScreenSurface).rotation, 270) << "not turned";
}

}  // namespace
}  // namespace rehearse::test
