// Both VR rooms without a microphone to record with: none present, refused on a phone, or one
// that goes away before the capture begins. The practice does not start or pretend to record:
// a label in the user's language sits over the start button, which tries again.
#include <gmock/gmock.h>

#include "runtime/sim/sim_media.h"
#include <functional>

#include "vr_practice_fixture.h"

namespace rehearse::test {
namespace {

using ::testing::HasSubstr;

const std::string micLabel = vr::env + "/microphoneProblemMsg";

// The breaks and mends are plain function pointers, so the lambdas in the table capture nothing
// and reach the simulated phone only through the harness they are given.
struct Breakage {
  std::string name;
  void (*breakIt)(SimHarness&);
  void (*mendIt)(SimHarness&);
  // Refused or missing before the start; otherwise the start itself is let through.
  bool caughtBeforeStart;
};

const Breakage breakages[] = {
    {"no microphone", [](SimHarness& h) { h.microphone().deviceNames.clear(); },
     [](SimHarness& h) { h.microphone().deviceNames = {"Sim Microphone"}; }, true},
    {"refused on a phone",
     [](SimHarness& h) {
       // The permission is only consulted on Android, so the platform has to change too; the
       // microphone itself stays listed.
       h.device().kind = PlatformKind::Android;
       h.device().granted = {"android.permission.CAMERA"};
     },
     [](SimHarness& h) { h.device().granted.insert("android.permission.RECORD_AUDIO"); }, true},
    {"gone before the capture", [](SimHarness& h) { h.microphone().opens = false; },
     [](SimHarness& h) { h.microphone().opens = true; }, false},
};

struct Language {
  // Only the label's opening words are compared, because the label breaks its text into lines.
  std::string code, firstLine;
};
const Language languages[] = {
    {"EN", "No microphone can be used,"}, {"TC", "無法使用麥克風，"}, {"SC", "无法使用麦克风，"}};

class VRMicrophone : public VRPracticeTest {
 protected:
  void SetUp() override {
    VRPracticeTest::SetUp();
    startApp();
  }
  struct Room {
    std::string name;
    std::function<void(VRMicrophone&)> enter;
    std::string scene;
    std::function<bool(VRMicrophone&)> recording;
  };
  // Both rooms give the test the same handles, so one loop body can check them. The 30 second
  // voice track and the one minute record length both outlast the short wait after the retry.
  std::vector<Room> rooms() {
    return {{"booth", [](VRMicrophone& t) { t.enterInterpreting("1", 30), t.untilReady(); }, interpretingScene,
             [](VRMicrophone& t) { return t.interpreting().isRecording; }},
            {"speaking room",
             [](VRMicrophone& t) {
               t.prefs().setInt(prefs::noOfSlides, 0);
               t.prefs().setInt(prefs::recordLength, 1);
               t.enter("PSVRScene");
               t.untilReady();
             },
             "PSVRScene", [](VRMicrophone& t) { return t.speaking().isRecording; }}};
  }
  // The next pass loads the same scene again, so this runs frames until the old one is gone.
  void leave(const std::string& scene) {
    h.xr().pressClose();
    h.frame();
    untilLeft(scene);
  }
};

TEST_F(VRMicrophone, EachRoomSaysSoInTheUsersLanguageAndRecordsNothingUntilAMicrophoneIsThere) {
  const PlatformKind kind = h.device().kind;
  for (const Room& room : rooms())
    for (std::size_t i = 0; i < std::size(breakages); ++i) {
        const Breakage& b = breakages[i];
        // Index 0 pairs with EN, 1 with TC and 2 with SC, so each language is seen once per room.
        const Language& lang = languages[i % std::size(languages)];
        std::string what = room.name + ", " + b.name + ", " + lang.code;
        prefs().setString(prefs::language, lang.code);
        // The passes share one data folder; a file left by an earlier pass would fail the check
        // below that nothing was recorded.
        std::filesystem::remove(recording());
        b.breakIt(h);
        room.enter(*this);
        ASSERT_TRUE(h.isOpen(vr::start)) << what;
        EXPECT_FALSE(h.isOpen(micLabel)) << what;

        gazeAndTrigger(vr::start + "/button");
        // One frame after the trigger, only a problem found before the start shows its label; a
        // capture that fails to open gets the 1.5 seconds that follow.
        EXPECT_EQ(h.isOpen(micLabel), b.caughtBeforeStart) << what;
        h.advance(1.5);
        EXPECT_TRUE(h.isOpen(micLabel)) << what;
        EXPECT_EQ(label(micLabel).substr(0, lang.firstLine.size()), lang.firstLine) << what;
        EXPECT_THAT(label(micLabel), HasSubstr("\n")) << what << ": a 3D label does not wrap";
        EXPECT_TRUE(h.isOpen(vr::start)) << what << ": the way on";
        EXPECT_FALSE(h.isOpen(vr::indicator)) << what;
        EXPECT_FALSE(h.isOpen(vr::recordingTime)) << what;
        EXPECT_FALSE(h.isOpen(vr::end)) << what;
        EXPECT_FALSE(room.recording(*this)) << what;
        // Long enough for either room's practice to run out, so one running unseen would open its
        // end panel here.
        h.advance(60);
        EXPECT_FALSE(h.isOpen(vr::end)) << what << ": nothing to save";
        EXPECT_FALSE(std::filesystem::exists(recording())) << what;
        // The two sides differ when exactly the phone case has asked for permission: its list must
        // be filled, the others' empty.
        EXPECT_EQ(h.device().permissionRequests.empty(), b.name != "refused on a phone") << what;

        b.mendIt(h);
        h.device().kind = kind;
        // Cleared so that the next pass counts only its own requests.
        h.device().permissionRequests.clear();
        // The retry happens in the same loaded scene, through the same button.
        gazeAndTrigger(vr::start + "/button");
        h.advance(0.6);
        EXPECT_FALSE(h.isOpen(micLabel)) << what;
        EXPECT_FALSE(h.isOpen(vr::start)) << what;
        EXPECT_TRUE(h.isOpen(vr::indicator)) << what;
        EXPECT_TRUE(room.recording(*this)) << what;
        leave(room.scene);
        ASSERT_FALSE(loaded(room.scene)) << what;
    }
}

}  // namespace
}  // namespace rehearse::test
