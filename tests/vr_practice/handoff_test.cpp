// The whole way through a VR practice and back, frame by frame on the real main scene: the
// pre-VR panel loads the scene, the practice runs by gaze, save and exit unloads it, and the
// panel controllers take the recording from there.
#include <gmock/gmock.h>

#include "interpreting/practice_report_events.h"
#include "report/report_file.h"
#include "tests/core/test_images.h"
#include "vr_practice_fixture.h"

namespace rehearse::test {
namespace {

const std::string uploadUrl = serviceUrl("api/upload_audio.php");
const std::string speakingUploadUrl = siteUrl("api/upload_speaking_audio.php");
const std::string checkUrl = serviceUrl("api/get_saved_record.php");

// Module 2's first exercise has booth 3 and a VR voice track at elementary level.
std::string handOffCatalogue() {
  std::string ex1 =
      R"(["3","vr/voice-2-1.mp3","nonvr-2-1.mp4","","","","","","","","","","","",""])";
  std::string module2 = R"({"video":"video/m2.mp4","ex1":)" + ex1 + R"(,"ex2":)" +
                        exerciseArray(2, 2) + R"(,"ex3":)" + exerciseArray(2, 3) + "}";
  return R"({"baseURL":")" + pagesBase + R"(","Media_baseURL":"https://media.test/","modules":[)" +
         moduleJson(1, "page.php?m1-content", "", "", "") + "," + module2 + "," +
         moduleJson(3, "", "", "", "") + "]}";
}

class VRHandOff : public VRPracticeTest {
 protected:
  int scenesNamed(const std::string& name) {
    int n = 0;
    for (const auto& scene : h.runtime().scenes()) n += scene->name() == name;
    return n;
  }
};

TEST_F(VRHandOff, AnInterpretingPracticeGoesFromThePreVRPanelToTheUpload) {
  scriptDocuments(handOffCatalogue());
  h.http().reply(voiceUrl, SimReply::bytes(mp3Of(3)));
  h.http().reply(checkUrl, SimReply::ok(R"({"status_message":"ok","data":[]})"));
  // A second of upload, so that the pending value can be seen while it is sent.
  h.http().reply(uploadUrl, SimReply::ok(R"({"status_message":"ok"})", 1.0));
  h.speech().resultAt(1.0, "good morning");
  prefs().setString(prefs::pendingUploadAudio, "NO");
  openModule(2);
  tapAndWait(at::bottomMenu(4));
  tapAndWait(at::icon("btnVR"));
  ASSERT_TRUE(h.isOpen(at::preVR));
  EXPECT_EQ(prefs().getString(prefs::VRVoiceURL), voiceUrl);

  h.device().orientation = DeviceOrientation::LandscapeLeft;  // into the viewer
  h.tap(at::preVR + "/preVRBG/btnStartVR");
  h.frame();  // the scene is added at the end of this frame
  ASSERT_TRUE(loaded(interpretingScene));
  h.frame();  // its controllers start; the load has completed
  EXPECT_EQ(sky().materialPath, "pano/I3");
  EXPECT_EQ(h.device().screen, ScreenOrientation::LandscapeLeft);
  h.advance(3.2);  // the first recentering asks for the voice track
  EXPECT_TRUE(h.xr().subsystemsRunning());
  ASSERT_TRUE(h.isOpen(vr::start));

  gazeAndTrigger(vr::start + "/button");
  EXPECT_TRUE(voice().isPlaying());
  h.advance(3.5);
  ASSERT_TRUE(h.isOpen(vr::end));
  ASSERT_TRUE(std::filesystem::exists(recording()));
  std::string recorded = contentsOf(recording());
  const auto sourceSpeech = recording().parent_path() / report::sourceSpeechFileName;
  EXPECT_TRUE(std::filesystem::exists(sourceSpeech)) << "the report's source lane stays behind";

  gazeAndTrigger(vr::end + "/save/button");
  untilLeft(interpretingScene);
  EXPECT_FALSE(loaded(interpretingScene));
  EXPECT_EQ(h.device().screen, ScreenOrientation::Portrait);
  EXPECT_FALSE(h.xr().subsystemsRunning());
  EXPECT_EQ(storedOnDisk(prefs::pendingUploadAudio), "YES");
  h.frame();  // the interpreting panel sees the mark
  // "PROCESSING" lasts as long as the transcription; the scene left its transcript beside the
  // recording, so the transcription is over once the file and the transcript are read (off the
  // frame), and once the upload is kept (off the frame too) only its request is under way.
  for (int frames = 0; frames < 10 && h.http().requestsTo(uploadUrl).empty(); ++frames) h.frame();
  EXPECT_EQ(prefs().getString(prefs::pendingUploadAudio), "NO");
  EXPECT_TRUE(h.isOpen(at::loading));
  EXPECT_EQ(h.http().requestsTo(uploadUrl).size(), 1u);
  h.advance(3);

  EXPECT_EQ(prefs().getString(prefs::pendingUploadAudio), "NO");
  auto uploads = h.http().requestsTo(uploadUrl);
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_EQ(uploads[0].field("vrmode"), "no");
  EXPECT_EQ(uploads[0].field("module"), "2");
  EXPECT_EQ(uploads[0].field("ex"), "ex1_elementary");
  EXPECT_EQ(uploads[0].field("audiotext"), "good morning\n");
  ASSERT_TRUE(uploads[0].request.file.has_value());
  EXPECT_EQ(
      std::string(uploads[0].request.file->bytes.begin(), uploads[0].request.file->bytes.end()),
      recorded);
  EXPECT_FALSE(h.isOpen(at::loading));
  EXPECT_TRUE(h.isOpen(at::practice)) << "the user is back where they left";

  h.advance(1);  // the report is worked out off the frame
  auto reports = report::listReports(recording().parent_path(), "u9");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].kind, report::PracticeKind::InterpretingVR);
  EXPECT_FALSE(std::filesystem::exists(sourceSpeech)) << "read once, so no later practice takes it";
}

// A double tap on the start must not load a second room: the viewer's close would leave it
// behind, its buttons under the next practice's gaze.
TEST_F(VRHandOff, ADoubleTapOnTheStartLoadsOneBoothAndTheCloseLeavesNone) {
  scriptDocuments(handOffCatalogue());
  h.http().reply(voiceUrl, SimReply::bytes(mp3Of(3)));
  openModule(2);
  tapAndWait(at::bottomMenu(4));
  tapAndWait(at::icon("btnVR"));
  ASSERT_TRUE(h.isOpen(at::preVR));
  h.device().orientation = DeviceOrientation::LandscapeLeft;
  h.tap(at::preVR + "/preVRBG/btnStartVR");
  h.frame();
  h.tap(at::preVR + "/preVRBG/btnStartVR");
  h.frame();
  h.frame();
  EXPECT_EQ(scenesNamed(interpretingScene), 1);
  h.xr().pressClose();
  h.frame();
  h.frame();
  EXPECT_EQ(scenesNamed(interpretingScene), 0);
  EXPECT_FALSE(h.xr().subsystemsRunning());
}

// ---- public speaking: from the VR practice page and back to it ---------------------------

const std::string speakingCatalogueUrl = serviceUrl("speaking.json");
const std::string recordUrl =
    serviceUrl("api/get_speak_vr_practice_record.php?recordid=7" + identitySuffix);
const std::string slidesBase = "https://media.test/slides/";
const std::string speakingPage = siteUrl("speaking/vr_landing.php" + identityQuery);
const std::string psPreVR = "Canvas/panelPS/panelPreVR";
const std::string vrPracticeEntry =
    "Canvas/panelPS/panelPSLanding/landingScrollView/landingScrollContentView/"
    "landingScrollContentViewImage/btnVRPractice";

std::string slideUrl(int i) { return slidesBase + "talk7/page" + std::to_string(i) + ".jpg"; }

// Record 7: two slides in the business room, a one-minute talk, sent back as record 70.
std::string practiceRecord() {
  return R"({"resourcesBaseURL":")" + slidesBase +
         R"(","galleries":[{"ID":70,"numberOfPages":2,"path":"talk7/page","extension":"jpg",)"
         R"("scene":"business","esttime":"1"}]})";
}

class SpeakingHandOff : public VRHandOff {
 protected:
  void SetUp() override {
    VRHandOff::SetUp();
    scriptDocuments();
    h.http().reply(speakingCatalogueUrl, SimReply::ok(R"({"baseURL":"https://pages.test/ps/",)"
                                                      R"("Media_baseURL":"https://media.test/",)"
                                                      R"("modules":[]})"));
    h.http().reply(serviceUrl("speaking_questionnaire.php"), SimReply::ok("{}"));
    h.http().reply(serviceUrl("speaking_survey.php"), SimReply::ok("{}"));
    h.http().reply(recordUrl, SimReply::ok(practiceRecord(), 0.2));
    h.http().reply(slideUrl(0), SimReply::bytes(sampleJpeg(), 0.3));
    h.http().reply(slideUrl(1), SimReply::bytes(samplePng(), 0.1));
    h.http().reply(speakingUploadUrl, SimReply::ok(R"({"status":"ok"})", 1.0));
    h.speech().resultAt(1.0, "my talk");
    launch();
    settle();
    h.tap(at::speakingTile);
    settle();
    h.tap(vrPracticeEntry);
    h.advance(2.1);
    view().setCurrentUrl(speakingPage);  // the page the service serves there
  }

  // The page creates the practice; the record and both slides come in behind the pre-VR panel.
  void createPractice() {
    ASSERT_TRUE(view().sendCommand("practice://create?recordid=7"));
    h.frame();
    ASSERT_TRUE(h.isOpen(at::loading));
    h.advance(1);
    ASSERT_FALSE(h.isOpen(at::loading)) << "both slides are written";
    ASSERT_TRUE(h.isOpen(psPreVR));
  }
  // The pre-VR panel's button, and the room once its scene has loaded and started.
  void enterTheRoom() {
    h.device().orientation = DeviceOrientation::LandscapeLeft;  // into the viewer
    h.tap(psPreVR + "/preVRBG/btnStartVR");
    h.frame();  // the scene is added at the end of this frame
    ASSERT_TRUE(loaded("PSVRScene"));
    h.frame();  // its controllers start; the load has completed
    h.advance(0.2);  // the activity log's reply lifts the loading panel
  }
  // Started by gaze, and stopped by gaze a few seconds in.
  void practise() {
    gazeAndTrigger(vr::start + "/button");
    h.advance(3);
    gazeAndTrigger(vr::stop + "/button");
    ASSERT_TRUE(h.isOpen(vr::end));
    h.frame();  // the save is written away from the frame
  }
  std::string shown(const std::string& path) {
    Material& m = materialOf(path);
    return m.mainTexture ? m.mainTexture->source : "";
  }
  std::string slideFile(int i) {
    return "file://" + (h.dataDir() / ("slide" + std::to_string(i) + ".jpg")).string();
  }
  std::size_t uploads() { return h.http().requestsTo(speakingUploadUrl).size(); }
};

TEST_F(SpeakingHandOff, APracticeGoesFromThePageThroughTheRoomToTheUploadAndBack) {
  createPractice();
  EXPECT_EQ(PrefsStore(h.dataDir()).getInt(prefs::PSVRID), 70);
  enterTheRoom();
  EXPECT_EQ(h.device().screen, ScreenOrientation::LandscapeLeft);
  EXPECT_EQ(sky().materialPath, "pano/PB1");
  EXPECT_FALSE(h.isOpen(vr::loading));
  EXPECT_EQ(shown(vr::monitor1), slideFile(0));
  EXPECT_TRUE(h.isOpen(vr::next));
  EXPECT_FALSE(h.isOpen(vr::last));

  gazeAndTrigger(vr::next + "/button");
  // Read from its file and decoded off the frame.
  for (int frames = 0; frames < 5 && shown(vr::monitor2) != slideFile(1); ++frames) h.frame();
  EXPECT_EQ(shown(vr::monitor2), slideFile(1)) << "the second slide, read by its content";
  EXPECT_FALSE(h.isOpen(vr::next));
  gazeAndTrigger(vr::start + "/button");
  h.advance(60);
  ASSERT_TRUE(h.isOpen(vr::end)) << "the minute is up";
  EXPECT_FALSE(h.isOpen(psPreVR)) << "slid out under the room";
  h.frame();
  ASSERT_TRUE(std::filesystem::exists(recording()));
  std::string recorded = contentsOf(recording());

  std::size_t shows = view().transitions.size();
  int reloads = view().reloads;
  gazeAndTrigger(vr::end + "/save/button");
  untilLeft("PSVRScene");
  EXPECT_FALSE(loaded("PSVRScene"));
  EXPECT_EQ(h.device().screen, ScreenOrientation::Portrait);
  EXPECT_FALSE(h.xr().subsystemsRunning());
  EXPECT_EQ(storedOnDisk(prefs::PSVRExitAction), "SAVE");
  h.frame();  // the public-speaking panel sees the values: the page is back, dimmed and locked
  EXPECT_EQ(view().transitions.size(), shows + 2);
  EXPECT_EQ(storedOnDisk(prefs::PSVRExitAction), "PENDINGSAVE");
  EXPECT_EQ(storedOnDisk(prefs::PSVRQuitAction), "");
  EXPECT_EQ(view().opacity, 0.5f);
  EXPECT_FALSE(view().userInteraction);
  h.advance(0.6);
  EXPECT_TRUE(h.isOpen(at::loading)) << "the recording is being transcribed";

  for (int i = 0; i < 600 && uploads() == 0; ++i) h.frame();
  auto sent = h.http().requestsTo(speakingUploadUrl);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].field("recordid"), "70");
  EXPECT_EQ(sent[0].field("audiotext"), "my talk\n");
  ASSERT_TRUE(sent[0].request.file.has_value());
  EXPECT_EQ(std::string(sent[0].request.file->bytes.begin(), sent[0].request.file->bytes.end()),
            recorded);
  EXPECT_EQ(prefs().getString(prefs::PSVRExitAction), "");
  EXPECT_TRUE(h.http().requestsTo(uploadUrl).empty()) << "not also as an interpreting recording";
  EXPECT_EQ(view().opacity, 0.5f) << "until the reply";

  h.advance(1.1);
  EXPECT_EQ(view().reloads, reloads + 1);
  EXPECT_EQ(view().opacity, 1);
  EXPECT_TRUE(view().userInteraction);
  EXPECT_FALSE(h.isOpen(at::loading));
}

// A talk stopped 5 s into its planned minute: back on the page, its report opens over it,
// covers the 5 s practised and says how much of them the speaker looked at the audience.
TEST_F(SpeakingHandOff, AStoppedTalksReportOpensOnReturnAndCoversTheTalk) {
  createPractice();
  enterTheRoom();
  gazeAndTrigger(vr::start + "/button");
  h.xr().look(0, 12);  // ahead, under the monitors
  h.advance(0.2 + 3.5);
  lookAt(vr::monitor1);
  h.advance(1.5);
  gazeAndTrigger(vr::stop + "/button");
  ASSERT_TRUE(h.isOpen(vr::end));
  h.frame();
  gazeAndTrigger(vr::end + "/save/button");
  untilLeft("PSVRScene");
  const std::string report = "Canvas/panelReports/panelReport";
  for (int i = 0; i < 900 && !h.isOpen(report); ++i) h.frame();
  ASSERT_TRUE(h.isOpen(report));
  EXPECT_FALSE(view().visible()) << "the page steps aside for the report";
  const auto& shown = h.component<PracticeReportEvents>("EventSystem").shownReport();
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->kind, report::PracticeKind::SpeakingVR);
  EXPECT_NEAR(shown->length, 5, 0.2) << "the talk up to Stop, not the planned minute";
  ASSERT_TRUE(shown->gaze);
  EXPECT_EQ(shown->gaze->shares[0].region, report::region::audience);
  EXPECT_NEAR(shown->gaze->shares[0].share, 3.5 / 5, 0.03);
  EXPECT_FALSE(std::filesystem::exists(h.dataDir() / report::gazeFileName)) << "read once";
  h.tap(report + "/btnCloseReport");
  h.frame();
  EXPECT_FALSE(h.isOpen(report));
  EXPECT_TRUE(view().visible()) << "the page is back";
}

// The room reads the slide files it finds: a practice whose slides are PNG, or whose slide did
// not come, must not show the JPG slides of the practice before.
TEST_F(SpeakingHandOff, APngPracticeAfterAJpgOneShowsItsOwnSlides) {
  createPractice();
  enterTheRoom();
  EXPECT_EQ(shown(vr::monitor1), slideFile(0));
  h.xr().pressClose();
  h.frame();
  h.frame();

  const std::string pngRecordUrl =
      serviceUrl("api/get_speak_vr_practice_record.php?recordid=8" + identitySuffix);
  h.http().reply(pngRecordUrl,
                 SimReply::ok(R"({"resourcesBaseURL":")" + slidesBase +
                              R"(","galleries":[{"ID":80,"numberOfPages":2,"path":"talk8/page",)"
                              R"("extension":"png","scene":"business","esttime":"1"}]})"));
  h.http().reply(slidesBase + "talk8/page0.png", SimReply::bytes(samplePng()));
  h.http().reply(slidesBase + "talk8/page1.png", SimReply::connectionFailure("reset"));
  ASSERT_TRUE(view().sendCommand("practice://create?recordid=8"));
  h.advance(1);
  enterTheRoom();
  h.frame();
  EXPECT_EQ(shown(vr::monitor1), "file://" + (h.dataDir() / "slide0.png").string());
  gazeAndTrigger(vr::next + "/button");
  h.frame();
  h.frame();
  EXPECT_EQ(materialOf(vr::monitor1).picture, "slides/missing") << "the slide that did not come";
}

TEST_F(SpeakingHandOff, ADoubleTapOnTheStartLoadsOneRoomAndTheCloseLeavesNone) {
  createPractice();
  h.device().orientation = DeviceOrientation::LandscapeLeft;
  h.tap(psPreVR + "/preVRBG/btnStartVR");
  h.frame();
  h.tap(psPreVR + "/preVRBG/btnStartVR");
  h.frame();
  h.frame();
  EXPECT_EQ(scenesNamed("PSVRScene"), 1);
  h.xr().pressClose();
  h.frame();
  h.frame();
  EXPECT_EQ(scenesNamed("PSVRScene"), 0);
  // The next practice enters a room again.
  enterTheRoom();
  EXPECT_EQ(scenesNamed("PSVRScene"), 1);
}

// Every way out of the room brings the page back; only save and exit sends the recording. The
// rows run one after another in the same app, as a user practises again after leaving.
TEST_F(SpeakingHandOff, EveryWayOutOfTheRoomBringsThePageBackAndOnlyASaveUploads) {
  struct Case {
    std::string route;
    bool practised;      // left from the end panel rather than during the practice
    std::size_t shows;   // times the page is shown in the frame that leaves
    std::size_t upload;  // recordings sent
  };
  const Case cases[] = {
      {"save and exit", true, 2, 1},
      {"exit", true, 2, 0},
      {"the viewer's close button on the end panel", true, 1, 0},
      {"the viewer's close button during the practice", false, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.route);
    h.http().clearRequests();
    createPractice();
    enterTheRoom();
    if (c.practised) {
      practise();
    } else {
      gazeAndTrigger(vr::start + "/button");
      h.advance(2);
    }
    std::size_t shows = view().transitions.size();
    if (c.route == "save and exit") {
      gazeAndTrigger(vr::end + "/save/button");
      untilLeft("PSVRScene");
    }
    if (c.route == "exit") gazeAndTrigger(vr::end + "/exit/button");
    if (c.route.starts_with("the viewer's close")) {
      h.xr().pressClose();
      h.frame();
    }
    ASSERT_FALSE(loaded("PSVRScene"));
    h.frame();  // the public-speaking panel sees the values
    EXPECT_EQ(view().transitions.size(), shows + c.shows);
    EXPECT_TRUE(view().transitions.back().show);
    EXPECT_EQ(storedOnDisk(prefs::PSVRQuitAction), "");
    EXPECT_EQ(h.device().screen, ScreenOrientation::Portrait);
    h.advance(5);
    EXPECT_EQ(uploads(), c.upload);
    EXPECT_EQ(storedOnDisk(prefs::PSVRExitAction), "");
    EXPECT_EQ(view().opacity, 1);
    EXPECT_TRUE(view().userInteraction);
    EXPECT_FALSE(h.isOpen(at::loading));
    // Only a saved talk has a report; it is over the page until closed.
    const std::string report = "Canvas/panelReports/panelReport";
    EXPECT_EQ(h.isOpen(report), c.upload == 1);
    if (h.isOpen(report)) {
      EXPECT_FALSE(view().visible());
      h.tap(report + "/btnCloseReport");
      h.frame();
    }
    EXPECT_TRUE(view().visible());
  }
}

}  // namespace
}  // namespace rehearse::test
