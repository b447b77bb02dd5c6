// The public-speaking VR practice over the main scene, entered with the values and slide files
// the practice record leaves: the room, the slides and their buttons, the countdown that ends
// the practice, and the exit values each way out leaves for the public-speaking panel.
#include <gmock/gmock.h>

#include "audio/mp3_decoder.h"
#include <functional>

#include "engine/gaze_button.h"
#include "report/report_file.h"
#include "speaking/public_speaking_events.h"
#include "tests/core/test_images.h"
#include "vr_practice_fixture.h"

namespace rehearse::test {
namespace {

using ::testing::Contains;

class PublicSpeakingVR : public VRPracticeTest {
 protected:
  void SetUp() override {
    VRPracticeTest::SetUp();
    startApp();
  }
  // What the practice record leaves: the settings and one picture per slide.
  void prepare(int slides, const std::string& room = "business", int minutes = 5) {
    prefs().setInt(prefs::noOfSlides, slides);
    prefs().setString(prefs::PSVRScene, room);
    prefs().setInt(prefs::recordLength, minutes);
    prefs().setInt(prefs::PSVRID, 42);
    for (int i = 0; i < slides; ++i) writeFile(slide(i, "jpg"), sampleJpeg());
  }
  std::filesystem::path slide(int index, const std::string& extension) {
    return h.dataDir() / ("slide" + std::to_string(index) + "." + extension);
  }
  // Entered, and the first slide decoded.
  void enterRoom() {
    enter("PSVRScene");
    h.frame();
    h.frame();
  }
  void press(int key) {
    h.pressKey(key);
    h.frame();
    h.frame();
  }
  // What the monitors show: the decoded slide's source, or the picture in its place.
  std::string shown(const std::string& path) {
    Material& m = materialOf(path);
    if (!m.picture.empty()) return m.picture;
    return m.mainTexture ? m.mainTexture->source : "";
  }
  std::string slideSource(int index) { return "file://" + slide(index, "jpg").string(); }
  Transform& placed(const std::string& path) { return h.component<Transform>(path); }
};

TEST_F(PublicSpeakingVR, TheBusinessRoomKeepsItsPlacementsAndEveryOtherMovesToTheMarkers) {
  const std::string moved[] = {vr::monitor1, vr::monitor2, vr::next, vr::last, vr::stop};
  const std::string markers[] = {"monitor1a", "monitor2a", "btnNextA", "btnLastA", "btnStopA"};
  struct Case {
    std::string room;
    std::string panorama;
    bool atMarkers;
  };
  for (const Case& c : {Case{"business", "pano/PB1", false}, Case{"", "pano/PB2", true},
                        Case{"hall", "pano/PB2", true}}) {
    prepare(3, c.room);
    h.runtime().loadSceneAdditive("PSVRScene");
    h.frame();
    std::vector<Vec3> authored;
    for (const std::string& path : moved) authored.push_back(placed(path).position());
    h.frame();  // started
    EXPECT_EQ(sky().materialPath, c.panorama) << c.room;
    EXPECT_FLOAT_EQ(exposure(), 1) << c.room;
    for (std::size_t i = 0; i < std::size(moved); ++i) {
      Transform& object = placed(moved[i]);
      Transform& marker = placed(vr::marker(markers[i]));
      Vec3 expected = c.atMarkers ? marker.position() : authored[i];
      EXPECT_NEAR(length(object.position() - expected), 0, 1e-4) << c.room << " " << moved[i];
      if (!c.atMarkers) continue;
      EXPECT_NEAR(angleBetween(object.forward(), marker.forward()), 0, 0.01)
          << c.room << " " << moved[i];
      EXPECT_EQ(object.localScale, marker.localScale) << c.room << " " << moved[i];
    }
    speaking().exit();
    h.frame();
    ASSERT_FALSE(loaded("PSVRScene"));
  }
}

TEST_F(PublicSpeakingVR, TheSceneStartsOnSlideZeroAndTheActivityLogTakesTheLoadingPanel) {
  prefs().setString(prefs::VRVoiceURL, voiceUrl);
  prepare(3);
  enter("PSVRScene");
  EXPECT_TRUE(h.isOpen(vr::loading));
  for (const std::string& hidden : {vr::stop, vr::indicator, vr::end})
    EXPECT_FALSE(h.isOpen(hidden)) << hidden;
  EXPECT_TRUE(h.isOpen(vr::start));
  EXPECT_EQ(speaking().recordLength, 300);
  EXPECT_TRUE(h.logged("VRVoiceURL " + voiceUrl)) << "the settings' voice track, as the booth logs it";
  h.frame();
  h.frame();
  EXPECT_FALSE(h.isOpen(vr::loading));
  for (const std::string& surface : {vr::monitor1, vr::monitor2, vr::dummyCube})
    EXPECT_EQ(shown(surface), slideSource(0)) << surface;
  auto logged = h.http().requestsTo(activityUrl);
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0].field("category"), "publicspeaking");
  EXPECT_EQ(logged[0].field("op"), "vr");
}

TEST_F(PublicSpeakingVR, TheSlideButtonsShowOnlyWhereThereIsASlideToGoTo) {
  struct Case {
    int slides;
    int steps;  // next presses
    bool next, last;
  };
  const Case cases[] = {
      {3, 0, true, false}, {3, 1, true, true}, {3, 2, false, true}, {1, 0, false, false}};
  for (const Case& c : cases) {
    prepare(c.slides);
    enterRoom();
    for (int i = 0; i < c.steps; ++i) speaking().nextSlide();
    h.frame();
    h.frame();
    std::string at = std::to_string(c.slides) + " slides, slide " + std::to_string(c.steps);
    EXPECT_EQ(h.isOpen(vr::next), c.next) << at;
    EXPECT_EQ(h.isOpen(vr::last), c.last) << at;
    EXPECT_EQ(shown(vr::monitor1), slideSource(c.steps)) << at;
    speaking().exit();
    h.frame();
  }
}

TEST_F(PublicSpeakingVR, TheGazeButtonsPageTheSlides) {
  prepare(3);
  enterRoom();
  gazeAndTrigger(vr::next + "/button");
  h.frame();
  h.frame();
  EXPECT_EQ(speaking().currentSlide, 1);
  EXPECT_EQ(shown(vr::monitor2), slideSource(1));
}

TEST_F(PublicSpeakingVR, KeysZAndXStayWithinTheSlidesAndAStartsThePractice) {
  prepare(3);
  enterRoom();
  press('Z');
  EXPECT_EQ(speaking().currentSlide, 0);
  for (int i = 0; i < 4; ++i) press('X');
  EXPECT_EQ(speaking().currentSlide, 2);
  EXPECT_EQ(shown(vr::monitor1), slideSource(2));
  press('Z');
  EXPECT_EQ(speaking().currentSlide, 1);
  press('A');
  EXPECT_TRUE(h.isOpen(vr::stop));
  EXPECT_GE(speaking().timeCount, 0.1f);
}

// A failed download, a record with another extension or a broken file: the monitors say so and
// the scene still starts.
TEST_F(PublicSpeakingVR, AMissingOrBrokenSlideShowsTheMissingPicture) {
  prepare(3);
  std::filesystem::remove(slide(0, "jpg"));
  writeFile(slide(1, "jpg"), Bytes{'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'});
  std::filesystem::remove(slide(2, "jpg"));
  writeFile(slide(2, "png"), samplePng());
  enterRoom();
  EXPECT_EQ(shown(vr::monitor1), "slides/missing");
  EXPECT_EQ(shown(vr::dummyCube), "slides/missing");
  EXPECT_TRUE(h.isOpen(vr::next)) << "the start ran on";
  EXPECT_FALSE(h.isOpen(vr::loading));
  EXPECT_EQ(speaking().recordLength, 300);
  speaking().nextSlide();
  h.frame();
  h.frame();
  EXPECT_EQ(shown(vr::monitor1), "slides/missing") << "does not decode";
  speaking().nextSlide();
  h.frame();
  h.frame();
  EXPECT_EQ(shown(vr::monitor1), "file://" + slide(2, "png").string())
      << "the record's own extension";
}

TEST_F(PublicSpeakingVR, ThePracticeRecordsThePlannedMinutesAndTheCountdownStopsIt) {
  prepare(2, "business", 5);
  enterRoom();
  h.microphone().calls.clear();
  speaking().startPractice();
  EXPECT_FALSE(h.isOpen(vr::start));
  EXPECT_TRUE(h.isOpen(vr::stop));
  EXPECT_FLOAT_EQ(speaking().timeCount, 0.1f);
  h.advance(0.25);
  ASSERT_FALSE(h.microphone().calls.empty());
  EXPECT_EQ(h.microphone().calls.front(), "start:300:44100");
  h.advance(0.3);
  EXPECT_TRUE(speaking().isRecording);

  h.advance(299.2);  // t ≈ 299.75
  EXPECT_TRUE(h.isOpen(vr::stop)) << "still counting at " << speaking().timeCount;
  h.advance(0.2);  // past 299.9
  EXPECT_FALSE(h.isOpen(vr::stop));
  EXPECT_TRUE(h.isOpen(vr::end));
  EXPECT_FLOAT_EQ(speaking().timeCount, -1);
  EXPECT_FALSE(speaking().isRecording);
  EXPECT_FLOAT_EQ(exposure(), 0.2f);
  EXPECT_TRUE(std::filesystem::exists(recording()));
}

TEST_F(PublicSpeakingVR, TheStopButtonEndsAPracticeAndARetryBrightensTheRoom) {
  prepare(2);
  enterRoom();
  speaking().startPractice();
  h.advance(2);
  gazeAndTrigger(vr::stop + "/button");
  EXPECT_TRUE(h.isOpen(vr::end));
  EXPECT_FLOAT_EQ(exposure(), 0.2f);
  h.frame();  // the save is written away from the frame
  EXPECT_TRUE(std::filesystem::exists(recording()));
  speaking().startPractice();
  EXPECT_FLOAT_EQ(exposure(), 1);
  EXPECT_FALSE(h.isOpen(vr::end));
}

// A user who presses Stop expects the talk to end there: the microphone goes off, the countdown
// ends, and the file holds the talk up to Stop, not the planned three minutes.
TEST_F(PublicSpeakingVR, StopEndsTheCaptureAndTheCountdownAndTheFileHoldsTheTalkUpToIt) {
  prepare(2, "business", 3);
  enterRoom();
  EXPECT_FALSE(h.isOpen(vr::indicator));
  speaking().startPractice();
  h.advance(0.25);
  EXPECT_TRUE(h.isOpen(vr::indicator)) << "shown while the capture runs";
  h.advance(2.75);  // t = 3 s
  EXPECT_TRUE(h.isOpen(vr::recordingTime));
  EXPECT_EQ(label(vr::recordingTime), "● Recording   2:57 left");
  h.microphone().calls.clear();
  gazeAndTrigger(vr::stop + "/button");
  EXPECT_FALSE(h.isOpen(vr::indicator));
  EXPECT_FALSE(h.isOpen(vr::recordingTime));
  EXPECT_EQ(h.microphone().calls, std::vector<std::string>{"end"});
  EXPECT_FALSE(h.microphone().isRecording(""));
  EXPECT_FLOAT_EQ(speaking().timeCount, -1);
  h.frame();  // the save is written away from the frame
  ASSERT_TRUE(std::filesystem::exists(recording()));
  auto written = std::filesystem::last_write_time(recording());
  std::string bytes = contentsOf(recording());
  auto clip = decodeMp3(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  ASSERT_TRUE(clip.has_value());
  EXPECT_NEAR(clip->length(), 2.8, 0.15) << "from the capture's start at 0.2 s to the stop";

  h.advance(180);
  EXPECT_EQ(std::filesystem::last_write_time(recording()), written) << "not saved again at the planned end";
  EXPECT_TRUE(h.isOpen(vr::end));
}

double shareOf(const report::GazeFigures& figures, const std::string& region) {
  for (const report::GazeShare& s : figures.shares)
    if (s.region == region) return s.share;
  return -1;
}

// A scripted head: ahead under the monitors (the audience) for 6 s of a 10 s talk, then on
// each monitor for 2 s. Sampled every frame on the recording's clock and kept beside the
// recording at the stop, it reads 60 % audience in either room's layout.
TEST_F(PublicSpeakingVR, WhereTheSpeakerLookedIsSampledThroughTheTalkAndKeptAtTheStop) {
  for (const std::string room : {"business", "hall"}) {
    prepare(2, room, 3);
    enterRoom();
    h.advance(3.2);  // past the first recentering
    h.xr().look(0, 12);
    speaking().startPractice();
    h.advance(0.2 + 6);  // the capture starts 0.2 s after the start
    lookAt(vr::monitor1);
    h.advance(2 - 1.0 / 60);
    lookAt(vr::monitor2);
    h.advance(2 - 1.0 / 60);
    speaking().stopPractice();
    h.frame();
    auto kept = report::loadGaze(h.dataDir());
    ASSERT_TRUE(kept) << room;
    EXPECT_EQ(kept->room, report::GazeRoom::Speaking);
    report::GazeFigures figures = report::gazeFigures(kept->spans, report::GazeRoom::Speaking);
    EXPECT_NEAR(shareOf(figures, report::region::audience), 0.6, 0.02) << room;
    EXPECT_NEAR(shareOf(figures, report::region::slides), 0.4, 0.02) << room;
    EXPECT_NEAR(kept->spans.back().end, 10, 0.1) << room << ": up to the stop";
    speaking().exit();
    untilLeft("PSVRScene");
  }
}

// A stop before the capture began leaves nothing recording behind it.
TEST_F(PublicSpeakingVR, AStopBeforeTheCaptureBeganStartsNoCaptureLater) {
  prepare(2);
  enterRoom();
  h.microphone().calls.clear();
  speaking().startPractice();
  speaking().stopPractice();
  h.advance(1);
  EXPECT_TRUE(h.microphone().calls.empty());
  EXPECT_FALSE(speaking().isRecording);
  EXPECT_FALSE(h.isOpen(vr::indicator));
}

// Each gaze button's label stays readable while the button is highlighted: the contrast of
// their colours (as the web's accessibility guidelines count it) is at least 4.5:1.
TEST_F(PublicSpeakingVR, HighlightedButtonsKeepTheirLabelsReadable) {
  auto luminance = [](Color c) {
    auto channel = [](float v) { return v <= 0.03928f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
    return 0.2126f * channel(c.r) + 0.7152f * channel(c.g) + 0.0722f * channel(c.b);
  };
  auto contrast = [&](Color a, Color b) {
    float x = luminance(a), y = luminance(b);
    return (std::max(x, y) + 0.05f) / (std::min(x, y) + 0.05f);
  };
  prepare(2);
  enterInterpreting();
  enterRoom();
  int checked = 0;
  std::function<void(const Object&)> visit = [&](const Object& o) {
    if (auto* button = o.getComponent<GazeButton>(); button && o.parent())
      for (const auto& sibling : o.parent()->children())
        if (auto* text = sibling->getComponent<TextMesh>()) {
          EXPECT_GE(contrast(button->highlightColor, text->color), 4.5f) << o.path();
          ++checked;
        }
    for (const auto& child : o.children()) visit(*child);
  };
  for (const auto& scene : h.runtime().scenes())
    for (const auto& root : scene->roots()) visit(*root);
  EXPECT_GE(checked, 8) << "the booth's start and end panel, the room's five buttons and more";
}

// What the public-speaking panel reads when the user is back in the main scene.
TEST_F(PublicSpeakingVR, EveryWayOutLeavesItsExitValues) {
  struct Case {
    std::string route;
    std::string exitAction;
  };
  // The public-speaking panel acts on these values in its next frame; here they are read as
  // the scene leaves them.
  h.component<PublicSpeakingEvents>("EventSystem").setEnabled(false);
  for (const Case& c : {Case{"saveAndExit", "SAVE"}, Case{"exit", "EXIT"}, Case{"close", ""}}) {
    prefs().setString(prefs::PSVRExitAction, "");
    prefs().setString(prefs::PSVRQuitAction, "");
    prepare(2);
    enterRoom();
    speaking().startPractice();
    h.advance(1);
    h.microphone().calls.clear();
    if (c.route == "saveAndExit") {
      speaking().stopPractice();  // the end panel, which holds the save, shows only after a stop
      h.frame();
      speaking().saveAndExit();
      untilLeft("PSVRScene");
    }
    if (c.route == "exit") speaking().exit();
    if (c.route == "close") h.xr().pressClose();
    h.frame();
    EXPECT_FALSE(loaded("PSVRScene")) << c.route;
    EXPECT_EQ(storedOnDisk(prefs::PSVRExitAction), c.exitAction) << c.route;
    EXPECT_EQ(storedOnDisk(prefs::PSVRQuitAction), "QUIT") << c.route;
    EXPECT_THAT(h.microphone().calls, Contains("end")) << c.route << ": the recording stops";
    EXPECT_EQ(h.device().screen, ScreenOrientation::Portrait) << c.route;
  }
}

}  // namespace
}  // namespace rehearse::test
