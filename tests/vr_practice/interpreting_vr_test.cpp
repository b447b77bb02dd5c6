// The interpreting VR practice over the main scene: the booth the exercise names, the labels in
// the user's language, the voice track after the first recentering, practices that record for
// the track's length, the camera picture when looking down, and the ways out.
#include <gmock/gmock.h>

#include "runtime/sim/sim_camera.h"
#include "report/report_file.h"
#include "vr_practice_fixture.h"

namespace rehearse::test {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;

// Each test begins with the app running and the booth not yet entered, because the replies and
// settings a test prepares have to be in place before the scene loads. Time moves when a test
// calls h.frame() or h.advance(), so the delays below are simulated seconds.
class InterpretingVR : public VRPracticeTest {
 protected:
  void SetUp() override {
    VRPracticeTest::SetUp();
    startApp();
  }
  // Ready, started, and the recording begun.
  void startPractice() {
    // Call this once untilReady() has returned, as the voice track has to be loaded by then. The
    // 0.6 s goes past both steps of the start: the capture opens 0.2 s in, and isRecording is true
    // by 0.55 s.
    interpreting().startPractice();
    h.advance(0.6);
  }
  // Gives the camera texture opened last, or null when none is open. Leaving the booth releases
  // the texture, so fetch it again after each entry instead of keeping the pointer.
  SimCameraTexture* liveCamera() {
    auto opened = h.cameras().opened();
    return opened.empty() ? nullptr : opened.back();
  }
};

TEST_F(InterpretingVR, TheBoothIsTheExercisesPanoramaTurnedOnlyForBoothFour) {
  struct Case {
    std::string panorama;
    std::string material;
    float rotation;
  };
  // Booths 1 and 6 stand for the unturned ones: a rotation applied to every panorama would fail on
  // them, and a missing one would fail on 4.
  const Case cases[] = {{"4", "pano/I4", 180}, {"1", "pano/I1", 0}, {"6", "pano/I6", 0}};
  for (const Case& c : cases) {
    enterInterpreting(c.panorama);
    EXPECT_EQ(sky().materialPath, c.material) << c.panorama;
    // The booth is dimmed on entry. The exposure rises to 1 when the start button appears, so this
    // has to be read before untilReady().
    EXPECT_FLOAT_EQ(exposure(), 0.2f) << c.panorama;
    EXPECT_FLOAT_EQ(h.component<RecenterVRScene>(vr::camera).rotation, c.rotation) << c.panorama;
    // The unload shows after the next frame. The check that follows is an ASSERT because a booth
    // still loaded would leave the next case looking at two of them.
    interpreting().exit();
    h.frame();
    ASSERT_FALSE(loaded(interpretingScene));
  }
}

// Android has its own scene file; both are the same booth, and each platform's exit unloads its
// own.
TEST_F(InterpretingVR, EachPlatformsSceneIsTheBoothAndLeavesByItsOwnExit) {
  struct Case {
    PlatformKind kind;
    std::string scene;
  };
  for (const Case& c : {Case{PlatformKind::Android, "InterpretationVRScene"},
                        Case{PlatformKind::IPhone, "InterpretationVRiOSScene"}}) {
    // The kind is set before the scene is entered and still holds at the exit, which has to unload
    // the scene belonging to that platform.
    h.device().kind = c.kind;
    // The scene is entered by name here, not through enterInterpreting(), so the voice track's
    // address and its reply are set by hand.
    prefs().setString(prefs::VRVoiceURL, voiceUrl);
    h.http().reply(voiceUrl, SimReply::bytes(mp3Of(2)));
    enter(c.scene);
    untilReady();
    EXPECT_TRUE(h.isOpen(vr::start)) << c.scene;
    interpreting().exit();
    h.frame();
    EXPECT_FALSE(loaded(c.scene)) << c.scene;
  }
}

TEST_F(InterpretingVR, TheSceneStartsLoadingWithTheCameraLiveAndEverythingElseHidden) {
  enterInterpreting();
  for (const std::string& hidden :
       {vr::cameraScreen, vr::indicator, vr::end, vr::start, vr::audioProblem})
    EXPECT_FALSE(h.isOpen(hidden)) << hidden;
  EXPECT_TRUE(h.isOpen(vr::loading));
  EXPECT_TRUE(h.logged("VRVoiceURL " + voiceUrl));
  ASSERT_NE(liveCamera(), nullptr);
  EXPECT_TRUE(liveCamera()->isPlaying());
  // The camera's texture is already on the screen's material while the screen is hidden, so
  // showing the picture later needs no further set-up.
  EXPECT_EQ(materialOf(vr::cameraScreen).texture(nullptr), liveCamera()->texture());

  h.frame();  // the activity log's reply
  auto logged = h.http().requestsTo(activityUrl);
  // An ASSERT, since the lines below index the first request and would read past an empty list.
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0].field("category"), "interpreting");
  EXPECT_EQ(logged[0].field("op"), "vr");
  EXPECT_EQ(logged[0].field("module"), "2");
  EXPECT_EQ(logged[0].field("ex"), "ex1_elementary");
  EXPECT_FALSE(h.isOpen(vr::loading)) << "the reply hides the loading panel";
  EXPECT_TRUE(h.http().requestsTo(voiceUrl).empty()) << "not before the first recentering";
}

TEST_F(InterpretingVR, TheNineLabelsFollowTheLanguageAndAnUnknownOneKeepsTheScenes) {
  const std::string endPanel = vr::end + "/";
  // The order matters: paths[i] is compared with texts[i], so each language below lists its nine
  // texts in this same order. A label added here needs a text in every list, or the loop reads
  // past the end.
  const std::string paths[] = {endPanel + "text1",
                               endPanel + "text2",
                               vr::loading + "/text3",
                               vr::start + "/btnStart",
                               endPanel + "retry/btnRetry",
                               endPanel + "save/btnSave",
                               endPanel + "exit/btnExit",
                               vr::cameraScreen + "/noteTaking",
                               vr::cameraScreen + "/noteTakingShadow"};
  struct Case {
    std::string language;
    std::vector<std::string> texts;
  };
  const std::vector<std::string> english{"This is the end of the practice",
                                         "*The recording will be saved and uploaded to the server",
                                         "Preparing VR contents, please wait...",
                                         "Start\nPractice",
                                         "Retry",
                                         "Save\nand\nExit *",
                                         "Exit\nwithout\nsaving",
                                         "Note-taking",
                                         "Note-taking"};
  // Note-taking comes twice in each list because the label and its shadow are separate text
  // objects, and both have to be translated.
  const Case cases[] = {
      {"EN", english},
      {"TC",
       {"練習完結", "*錄音將會儲存及上傳到伺服器", "正在準備VR內容，請稍候...", "開始練習", "重試",
        "儲存並離開*", "退出", "筆記", "筆記"}},
      {"SC",
       {"练习完结", "*录音将会储存及上传到服务器", "正在准备VR内容，请稍候...", "开始练习", "重试",
        "储存并离开*", "退出", "笔记", "笔记"}},
  };
  for (const Case& c : cases) {
    // The language is stored before the entry because the labels are written as the scene starts.
    // The exit at the end of the loop gives the next language a freshly loaded scene.
    prefs().setString(prefs::language, c.language);
    enterInterpreting();
    for (std::size_t i = 0; i < std::size(paths); ++i)
      EXPECT_EQ(label(paths[i]), c.texts[i]) << c.language;
    interpreting().exit();
    h.frame();
  }
  // The scene is authored in English; these must leave it as it stands, so a label set to
  // another text first shows that nothing was written.
  for (std::string language : {"FR", ""}) {
    prefs().setString(prefs::language, language);
    h.runtime().loadSceneAdditive(interpretingScene);
    h.frame();
    // The placeholder goes in between two frames: the first has loaded the scene so its objects
    // can be found, and the second runs its start. Written a frame later, it would cover up
    // whatever the start had put there.
    for (const std::string& path : paths) h.component<TextMesh>(path).text = "as authored";
    h.frame();  // started
    for (const std::string& path : paths)
      EXPECT_EQ(label(path), "as authored") << "'" << language << "'";
    interpreting().exit();
    h.frame();
  }
}

// How the gaze buttons work, over the start button on the first visit only.
TEST_F(InterpretingVR, TheFirstVisitShowsHowToChooseInTheUsersLanguage) {
  const std::string hint = vr::env + "/firstVisitHint";
  prefs().setString(prefs::language, "TC");
  enterInterpreting();
  untilReady();
  EXPECT_TRUE(h.isOpen(hint));
  EXPECT_EQ(label(hint), "望向按鈕，然後輕按螢幕選擇");
  // Starting the practice takes the hint away along with the start button it explains.
  interpreting().startPractice();
  EXPECT_FALSE(h.isOpen(hint));
  interpreting().exit();
  h.frame();
  // A new store opened on the data directory reads what reached the disk, so the hint stays away
  // after a restart of the app as well as on a second visit.
  EXPECT_EQ(PrefsStore(h.dataDir()).getInt(prefs::boothHintShown), 1);
  enterInterpreting();
  untilReady();
  EXPECT_TRUE(h.isOpen(vr::start));
  EXPECT_FALSE(h.isOpen(hint)) << "a later visit";
}

TEST_F(InterpretingVR, TheVoiceTrackArrivesAfterTheFirstRecenteringAndBringsTheStartButton) {
  enterInterpreting();
  // The two advances bracket the first recentering at about 3 s: nothing is requested by 2.9 s,
  // and by 3.2 s the track has been requested, decoded and given to the voice source.
  h.advance(2.9);
  EXPECT_TRUE(h.http().requestsTo(voiceUrl).empty());
  h.advance(0.3);
  EXPECT_EQ(h.http().requestsTo(voiceUrl).size(), 1u);
  EXPECT_TRUE(h.isOpen(vr::start));
  EXPECT_FALSE(h.isOpen(vr::loading));
  EXPECT_FLOAT_EQ(exposure(), 1);
  ASSERT_NE(voice().clip, nullptr);
  // The default track is 4 s long. The tolerance is there because MP3 stores whole frames, so a
  // decoded clip can differ slightly from the length asked for.
  EXPECT_NEAR(voice().clip->length(), 4, 0.1);
}

// An undecodable or refused track has nothing to play: without a message the user would wait
// in the dimmed booth for a start that never comes.
TEST_F(InterpretingVR, AVoiceTrackThatCannotBeLoadedSaysSoInTheUsersLanguage) {
  struct Case {
    std::string what;
    SimReply reply;
    std::string language;
    std::string message;
  };
  // The three cases fail at different points: an error status, a successful reply whose body is
  // not audio, and no reply at all. Each is paired with another language, so all three messages
  // are checked as well.
  const Case cases[] = {
      {"HTTP 404", SimReply::withStatus(404, "not here"), "EN",
       "The source audio could not be loaded.\nPlease leave with the close control (✕)."},
      {"not MP3", SimReply::ok("<html>maintenance</html>"), "TC",
       "未能載入練習的原音。\n請按關閉鍵（✕）離開。"},
      {"no connection", SimReply::connectionFailure("Cannot connect to host"), "SC",
       "未能载入练习的原音。\n请按关闭键（✕）离开。"},
  };
  for (const Case& c : cases) {
    prefs().setString(prefs::language, c.language);
    h.http().reply(voiceUrl, c.reply);
    // The length of 0 goes with a track reply the test has registered itself, here the failure
    // from the line above.
    enterInterpreting("1", 0);
    untilReady();
    EXPECT_FALSE(h.isOpen(vr::start)) << c.what;
    EXPECT_FALSE(h.isOpen(vr::loading)) << c.what;
    EXPECT_TRUE(h.isOpen(vr::audioProblem)) << c.what;
    EXPECT_EQ(label(vr::audioProblem), c.message) << c.what;
    // The booth brightens with the start button, so a failed track leaves it dimmed behind the
    // message.
    EXPECT_FLOAT_EQ(exposure(), 0.2f) << c.what;
    EXPECT_TRUE(h.logContains("voice track could not be loaded")) << c.what;
    h.xr().pressClose();
    h.frame();
    EXPECT_FALSE(loaded(interpretingScene)) << c.what;
  }
}

TEST_F(InterpretingVR, APracticeRecordsTheTracksWholeSecondsAndEndsWhenPlaybackEnds) {
  enterInterpreting("1", 95.7);
  untilReady();
  // Cleared so that front() below is the first call this practice makes, not one left from before
  // it.
  h.microphone().calls.clear();
  interpreting().startPractice();
  EXPECT_FALSE(h.isOpen(vr::start));
  EXPECT_TRUE(voice().isPlaying());
  EXPECT_TRUE(h.logged("recording"));
  h.advance(0.15);
  EXPECT_TRUE(h.microphone().calls.empty()) << "the recording starts 0.2 s in";
  EXPECT_FALSE(h.isOpen(vr::indicator));
  h.advance(0.1);
  ASSERT_FALSE(h.microphone().calls.empty());
  EXPECT_TRUE(h.isOpen(vr::indicator)) << "shown while the capture runs";
  // The capture takes whole seconds, so 95.7 s is cut to 95, at 44100 samples a second.
  EXPECT_EQ(h.microphone().calls.front(), "start:95:44100");
  // At 0.25 s the microphone already runs but isRecording is still false; it follows by 0.55 s.
  // Code that needs to know whether the capture has begun cannot rely on this flag in between.
  EXPECT_FALSE(interpreting().isRecording);
  h.advance(0.3);
  EXPECT_TRUE(interpreting().isRecording);

  EXPECT_TRUE(h.isOpen(vr::recordingTime));
  // 95.7 − 0.55 leaves 95.15 s, which is shown rounded up to 96 s, or 1:36.
  EXPECT_EQ(label(vr::recordingTime), "● Recording   1:36 left") << "the track's 95.7 s less 0.55 s";
  // The time label is rewritten while the practice runs, so a change of language reaches it within
  // a frame.
  prefs().setString(prefs::language, "SC");
  h.frame();
  EXPECT_EQ(label(vr::recordingTime), "● 录音中　剩余 1:36");
  // This brings the practice to 95.05 s, just short of the track's 95.7 s; the next 1.2 s carries
  // it past the end, to 96.25 s.
  h.advance(94.5);
  EXPECT_FALSE(h.isOpen(vr::end)) << "the track still plays";
  h.advance(1.2);
  EXPECT_FALSE(voice().isPlaying());
  EXPECT_FALSE(interpreting().isRecording);
  EXPECT_FALSE(h.isOpen(vr::indicator));
  EXPECT_FALSE(h.isOpen(vr::recordingTime));
  EXPECT_TRUE(h.isOpen(vr::end));
  EXPECT_FALSE(h.isOpen(vr::start));
  EXPECT_FLOAT_EQ(exposure(), 0.2f);
  EXPECT_TRUE(std::filesystem::exists(recording()));
}

TEST_F(InterpretingVR, TheCameraPictureShowsOnlyWhileLookingDownAtThePlayingSource) {
  enterInterpreting("1", 4);
  untilReady();
  startPractice();
  struct Case {
    float pitch;
    bool shown;
  };
  // Positive pitch looks down, and the picture appears somewhere above 30 and by 45 degrees. 300
  // is the same upward look as −60 given as a wrapped angle, so a plain "greater than" comparison
  // would wrongly show the picture there.
  for (Case c : {Case{0, false}, Case{60, true}, Case{30, false}, Case{300, false}, Case{45, true},
                 Case{90, true}, Case{-60, false}}) {
    h.xr().look(0, c.pitch);
    h.frame();
    EXPECT_EQ(h.isOpen(vr::cameraScreen), c.shown) << "pitch " << c.pitch;
  }
  // The head is left looking down through the end of the track, so it is the end of the practice
  // that hides the picture and not a change of gaze.
  h.xr().look(0, 60);
  h.advance(4);
  EXPECT_TRUE(h.isOpen(vr::end));
  EXPECT_FALSE(h.isOpen(vr::cameraScreen)) << "hidden by the end of the practice";
  EXPECT_FALSE(liveCamera()->isPlaying());
  h.advance(1);
  EXPECT_FALSE(h.isOpen(vr::cameraScreen)) << "and it stays hidden";
}

// Ahead at the speaker for 3 s of the capture, then down on the notes till the source ends:
// kept beside the recording once its save is written, the notes' share is the time the
// note-taking view showed.
TEST_F(InterpretingVR, WhereTheInterpreterLookedIsKeptWithTheSavedRecording) {
  enterInterpreting("1", 5);
  untilReady();
  h.xr().look(10, 5);
  interpreting().startPractice();
  // The 0.2 s before the capture opens is added so that the speaker gets a full 3 s on the
  // recording's own clock.
  h.advance(0.2 + 3);
  h.xr().look(-20, 60);
  // This reaches 5.7 s, past the 5 s track, so the practice ends by itself with the head still
  // down.
  h.advance(2.5);
  ASSERT_TRUE(h.isOpen(vr::end));
  h.frame();  // the save is noted once written
  auto kept = report::loadGaze(h.dataDir());
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->room, report::GazeRoom::Booth);
  ASSERT_FALSE(kept->spans.empty());
  double end = kept->spans.back().end;
  EXPECT_NEAR(end, 4.8, 0.1) << "the capture from 0.2 s to the source's end";
  auto figures = report::gazeFigures(kept->spans, report::GazeRoom::Booth);
  ASSERT_EQ(figures.shares.size(), 3u);
  EXPECT_EQ(figures.shares[0].region, report::region::stage);
  // With an end near 4.8 s the stage gets 3 / 4.8, about 0.63, and the notes the remaining 1.8 /
  // 4.8, about 0.37. Dividing by the measured end keeps a small shift in it from failing the
  // shares.
  EXPECT_NEAR(figures.shares[0].share, 3 / end, 0.02);
  EXPECT_EQ(figures.shares[1].region, report::region::notes);
  EXPECT_NEAR(figures.shares[1].share, (end - 3) / end, 0.02);
  EXPECT_NEAR(figures.shares[2].share, 0, 1e-9);
}

TEST_F(InterpretingVR, ARetryRunsDimmedAndOverwritesTheRecording) {
  enterInterpreting("1", 3);
  untilReady();
  startPractice();
  h.advance(3);
  ASSERT_TRUE(h.isOpen(vr::end));
  std::string first = contentsOf(recording());
  // Another input level makes the second file differ from the first, which shows that the retry
  // replaced it. The 10 s of samples cover the 3 s capture.
  h.microphone().source = std::vector<float>(44100 * 10, 0.4f);
  h.microphone().calls.clear();

  interpreting().startPractice();
  EXPECT_FALSE(h.isOpen(vr::end));
  EXPECT_FLOAT_EQ(exposure(), 0.2f) << "the retry keeps the dimmed booth";
  h.advance(0.5);
  EXPECT_EQ(h.microphone().calls.front(), "start:3:44100");
  h.advance(3);
  EXPECT_TRUE(h.isOpen(vr::end));
  EXPECT_NE(contentsOf(recording()), first) << "louder input, another file";
}

TEST_F(InterpretingVR, TheCloseControlDuringAPracticeStopsEverythingAndMarksNothing) {
  // A known value is stored first, so that finding it unchanged at the end shows that closing
  // wrote no mark.
  prefs().setString(prefs::pendingUploadAudio, "NO");
  enterInterpreting("1", 10);
  untilReady();
  // Only about 0.6 s of the 10 s track has passed at the close, so playback, capture and camera
  // are all still running and have to be stopped by the exit.
  startPractice();
  h.xr().pressClose();
  h.frame();
  EXPECT_FALSE(loaded(interpretingScene));
  EXPECT_THAT(h.microphone().calls, Contains(HasSubstr("end")));
  EXPECT_EQ(h.audio().voicePlaying(nullptr), nullptr);
  for (SimAudioVoice* v : h.audio().voices) EXPECT_FALSE(v->isPlaying());
  EXPECT_TRUE(h.cameras().opened().empty()) << "the camera texture is let go";
  EXPECT_EQ(prefs().getString(prefs::pendingUploadAudio), "NO");
  EXPECT_EQ(h.device().screen, ScreenOrientation::Portrait);
}

// A mark with an older file would upload that practice as this exercise's recording.
TEST_F(InterpretingVR, SaveAndExitMarksTheUploadOnlyAfterThisVisitsRecording) {
  // A recording from an earlier practice is on disk, so the file's existence alone must not be
  // enough for the mark. This first visit saves without having practised.
  writeFile(recording(), mp3Of(1));
  prefs().setString(prefs::pendingUploadAudio, "NO");
  enterInterpreting("1", 2);
  untilReady();
  interpreting().saveAndExit();
  h.frame();
  EXPECT_FALSE(loaded(interpretingScene));
  EXPECT_EQ(prefs().getString(prefs::pendingUploadAudio), "NO");
  EXPECT_TRUE(h.http().requestsTo(serviceUrl("api/upload_audio.php")).empty());

  enterInterpreting("1", 2);
  untilReady();
  startPractice();
  // With the 0.6 s from startPractice() this passes the 2 s track, so the end panel is up and this
  // visit has a recording of its own.
  h.advance(2);
  ASSERT_TRUE(h.isOpen(vr::end));
  interpreting().saveAndExit();
  EXPECT_EQ(prefs().getString(prefs::pendingUploadAudio), "YES");
  // Read from the disk as well as from memory, because a mark held only in memory would be lost if
  // the app closed before the upload.
  EXPECT_EQ(storedOnDisk(prefs::pendingUploadAudio), "YES");
}

TEST_F(InterpretingVR, ExitWithoutSavingLeavesNoMark) {
  prefs().setString(prefs::pendingUploadAudio, "NO");
  enterInterpreting("1", 2);
  untilReady();
  startPractice();
  h.advance(2);
  // The practice has run to its end as in the test above, so the way out is what decides that no
  // mark is left.
  interpreting().exit();
  h.frame();
  EXPECT_FALSE(loaded(interpretingScene));
  EXPECT_EQ(prefs().getString(prefs::pendingUploadAudio), "NO");
}

}  // namespace
}  // namespace rehearse::test
