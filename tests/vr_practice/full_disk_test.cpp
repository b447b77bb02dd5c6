// Both VR practices saved on a full disk: the recording of an earlier practice stays as it was,
// the log says why the new one is missing, nothing marks that earlier recording to be uploaded
// as this practice's, and the end panel tells the user in their language before the scene goes.
#include "speaking/public_speaking_events.h"
#include "tests/core/full_disk.h"
#include "tests/core/test_images.h"
#include "vr_practice_fixture.h"

namespace rehearse::test {
namespace {

class VRSavesOnAFullDisk : public VRPracticeTest {
 protected:
  void SetUp() override {
    VRPracticeTest::SetUp();
    startApp();
    writeFile(recording(), earlier);
    prefs().setString(prefs::pendingUploadAudio, "NO");
    prefs().setString(prefs::PSVRExitAction, "");
    prefs().save();
    // The page acts on the exit values in its next frame; here they are read as the scene
    // leaves them.
    h.component<PublicSpeakingEvents>("EventSystem").setEnabled(false);
  }
  void expectTheEarlierRecordingKept() {
    EXPECT_EQ(contentsOf(recording()), std::string(earlier.begin(), earlier.end()));
    EXPECT_TRUE(h.logContains("The recording could not be saved as presentation0.mp3"));
    EXPECT_TRUE(h.logContains("File too large"));
  }
  // The save and exit waits with the notice up, in place of the promise to upload.
  void expectToldBeforeLeaving(const std::string& scene, const std::string& text) {
    h.advance(0.5);
    ASSERT_TRUE(loaded(scene)) << "the notice is up before the scene goes";
    EXPECT_TRUE(h.isOpen(vr::end + "/saveProblemMsg"));
    EXPECT_EQ(label(vr::end + "/saveProblemMsg"), text);
    EXPECT_FALSE(h.isOpen(vr::end + "/text2"));
    h.advance(3);
    EXPECT_FALSE(loaded(scene));
  }
  const Bytes earlier = mp3Of(1);
};

TEST_F(VRSavesOnAFullDisk, TheBoothMarksNothingForUpload) {
  prefs().setString(prefs::language, "TC");
  enterInterpreting("1", 2);
  untilReady();
  interpreting().startPractice();
  h.advance(0.6);
  {
    FullDisk full;
    h.advance(2);  // the track ends, and with it the practice and its save
    ASSERT_TRUE(h.isOpen(vr::end));
    interpreting().saveAndExit();
    expectToldBeforeLeaving(interpretingScene, "未能儲存錄音，錄音沒有上載。");
  }
  EXPECT_EQ(prefs().getString(prefs::pendingUploadAudio), "NO");
  expectTheEarlierRecordingKept();
}

TEST_F(VRSavesOnAFullDisk, TheSpeakingRoomLeavesWithoutASave) {
  prefs().setInt(prefs::noOfSlides, 1);
  prefs().setString(prefs::PSVRScene, "business");
  prefs().setInt(prefs::recordLength, 5);
  prefs().setInt(prefs::PSVRID, 42);
  writeFile(h.dataDir() / "slide0.jpg", sampleJpeg());
  enter("PSVRScene");
  h.advance(0.2);
  speaking().startPractice();
  h.advance(1);
  {
    FullDisk full;
    speaking().stopPractice();
    speaking().saveAndExit();
    expectToldBeforeLeaving("PSVRScene", "The recording could not be saved, so it was not uploaded.");
  }
  EXPECT_NE(prefs().getString(prefs::PSVRExitAction), "SAVE");
  expectTheEarlierRecordingKept();
}

}  // namespace
}  // namespace rehearse::test
