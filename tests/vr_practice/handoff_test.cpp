// The whole way through a VR practice and back, frame by frame on the real main scene: the
// pre-VR panel loads the scene, the practice runs by gaze, save and exit unloads it, and the
// panel controllers take the recording from there.
#include <gmock/gmock.h>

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

class VRHandOff : public VRPracticeTest {};

TEST_F(VRHandOff, AnInterpretingPracticeGoesFromThePreVRPanelToTheUpload) {
  scriptDocuments(handOffCatalogue());
  h.http().reply(voiceUrl, SimReply::bytes(mp3Of(3)));
  h.http().reply(checkUrl, SimReply::ok(R"({"status_message":"ok","data":[]})"));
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

  gazeAndTrigger(vr::end + "/save/button");
  EXPECT_FALSE(loaded(interpretingScene));
  EXPECT_EQ(h.device().screen, ScreenOrientation::Portrait);
  EXPECT_FALSE(h.xr().subsystemsRunning());
  EXPECT_EQ(storedOnDisk(prefs::pendingUploadAudio), "YES");
  h.frame();  // the interpreting panel sees the mark
  EXPECT_EQ(prefs().getString(prefs::pendingUploadAudio), "PROCESSING");
  EXPECT_TRUE(h.isOpen(at::loading));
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
}

// The public-speaking panel's part (record, slides, GoPSVRScene, and its reaction to the exit
// values) is its own controller's; here the settings and slide files stand as it leaves them,
// and the saved recording goes on through the upload that the panel hands it to.
TEST_F(VRHandOff, APublicSpeakingPracticeLeavesItsRecordingForTheSpeakingUpload) {
  startApp();
  h.speech().resultAt(1.0, "my talk");
  prefs().setInt(prefs::noOfSlides, 2);
  prefs().setString(prefs::PSVRScene, "business");
  prefs().setInt(prefs::recordLength, 1);
  prefs().setInt(prefs::PSVRID, 42);
  prefs().save();
  for (int i = 0; i < 2; ++i)
    writeFile(h.dataDir() / ("slide" + std::to_string(i) + ".jpg"), sampleJpeg());

  enter("PSVRScene");
  h.advance(0.1);
  gazeAndTrigger(vr::next + "/button");
  h.frame();
  EXPECT_EQ(speaking().currentSlide, 1);
  gazeAndTrigger(vr::start + "/button");
  h.advance(60);
  ASSERT_TRUE(h.isOpen(vr::end)) << "the minute is up";
  gazeAndTrigger(vr::end + "/save/button");
  EXPECT_FALSE(loaded("PSVRScene"));
  EXPECT_EQ(storedOnDisk(prefs::PSVRExitAction), "SAVE");
  EXPECT_EQ(storedOnDisk(prefs::PSVRQuitAction), "QUIT");

  // What the public-speaking panel does with "SAVE".
  prefs().setString(prefs::PSVRExitAction, "PENDINGSAVE");
  h.component<InterpretingEvents>("EventSystem").PSVRSave();
  h.advance(3);
  auto uploads = h.http().requestsTo(speakingUploadUrl);
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_EQ(uploads[0].field("recordid"), "42");
  EXPECT_EQ(uploads[0].field("audiotext"), "my talk\n");
  EXPECT_EQ(prefs().getString(prefs::PSVRExitAction), "");
}

}  // namespace
}  // namespace rehearse::test
