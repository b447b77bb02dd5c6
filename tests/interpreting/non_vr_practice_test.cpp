// The non-VR practice on the real main scene: the recording's length from the video, the
// start that needs a prepared video, the blinking indicator, the end, cancel and retry; then
// save, transcription with the scripted recogniser and the upload that opens the saved list.
// Recordings left by the VR scenes take the same path.
#include <filesystem>
#include <fstream>

#include "audio/recording_file.h"
#include "audio/recording_transcript.h"
#include "audio/sound_recording_manager.h"
#include "core/prefs_keys.h"
#include "tests/core/full_disk.h"
#include "interpreting_fixture.h"
#include "runtime/sim/sim_media.h"

namespace rehearse::test {
namespace {

// The module 2 source video. The scripted player is keyed by this address, so a case that wants
// another length or rate replaces the entry under it before the practice opens or reloads.
const std::string nonVRUrl = "https://media.test/m2-ex1-2";
const std::string uploadUrl = serviceUrl("api/upload_audio.php");
const std::string speakingUploadUrl = siteUrl("api/upload_speaking_audio.php");
const std::string checkUrl = serviceUrl("api/get_saved_record.php");

namespace nonvr {
// Each path is built from the ones above it. Strings at namespace scope are initialised in the
// order they are declared in a file, so a parent must stay above its children.
const std::string panel = at::practice + "/panelNonVR";
const std::string ready = panel + "/panelNonVRReady";
const std::string start = ready + "/nonVRInstruction/btnStart";
const std::string cancelReady = ready + "/nonVRInstruction/btnCancelReady";
const std::string end = panel + "/panelEndNonVR";
const std::string save = end + "/nonVREndInstruction/btnSave";
const std::string retry = end + "/nonVREndInstruction/btnRetry";
const std::string indicator = panel + "/imageRecording";
// The message sits outside the practice panel, so it can still be open once that panel has closed;
// the tests of recordings that were not saved rely on this.
const std::string problem = "Canvas/uploadProblemMsg";
}  // namespace nonvr

// Drives the practice through the real panels of module 2, with the video, microphone, recogniser
// and service scripted. Each test begins on the practice icons with no practice open, and a
// recording exists on disk only if the test writes or saves one.
class NonVRPractice : public InterpretingTest {
 protected:
  void SetUp() override {
    InterpretingTest::SetUp();
    scriptDocuments();
    // The prefixes give every other API call a plain success, so a test need only look at the
    // requests it is about. The saved-record check lies under the first prefix too, but needs a
    // reply of its own, with one recording in it, for the saved list to have something to show.
    h.http().replyPrefix(serviceUrl("api/"), SimReply::ok(R"({"status_message":"ok"})"));
    h.http().replyPrefix(siteUrl("api/"), SimReply::ok("saved"));
    h.http().reply(checkUrl, SimReply::ok(
        R"({"status_message":"ok","data":[{"id":"7","savedtime":"2026-03-01 10:00",)"
        R"("audio":"https://files.test/rec7.mp3"}]})"));
    // Thirty seconds of constant sound at 44100 samples a second, against a video of 750 / 30 = 25
    // seconds: the source must outlast the video, or the sample counts checked below would not
    // come to the full length.
    h.microphone().source = std::vector<float>(44100 * 30, 0.1f);
    h.video().videos[nonVRUrl] = {750, 30, 1280, 720};
    openModule(2);
    tapAndWait(at::bottomMenu(4));
  }
  SimVideoPlayer& player() { return *h.video().player("videoPlayer"); }
  // The one file that a non-VR save writes and that the pending VR and public-speaking uploads
  // read. Because they share it, a save can meet a recording that is still waiting to be sent.
  std::filesystem::path recording() { return h.dataDir() / "presentation0.mp3"; }
  PrefsStore& prefs() { return services.prefs; }
  void openPractice() {
    tapAndWait(at::icon("btnNonVR"));
  }
  // Started, and played through to the end overlay.
  void recordToTheEnd() {
    openPractice();
    // The first advance passes the 0.2 s between the tap and the playing video; the second runs 26
    // seconds at 30 frames a second, one second more than the default video lasts. A test that
    // scripts a longer video cannot use this helper as it stands.
    h.tap(nonvr::start);
    h.advance(0.3);
    h.advance(26, 30);
  }
  // Puts a three-second recording in the shared file, replacing what was there. The stream is a
  // temporary, so the file is closed and complete by the end of the statement and can be read back
  // at once. Its length differs from the 25 seconds of a practice, which lets a size or byte
  // comparison tell the two apart.
  void writeRecording() {
    Bytes mp3 = mp3Of(3);
    std::ofstream(recording(), std::ios::binary)
        .write(reinterpret_cast<const char*>(mp3.data()), std::streamsize(mp3.size()));
  }
};

TEST_F(NonVRPractice, TheRecordingLastsTheVideosLengthInWholeSecondsHalvesToEven) {
  struct Case {
    std::uint64_t frames;
    double rate;
    std::string start;
  };
  // 750 / 30 is exactly 25. 375 / 30 is 12.5 and goes down to 12, while 405 / 30 is 13.5 and goes
  // up to 14. Both halves are needed: cutting off would give 12 and 13, and rounding halves up
  // would give 13 and 14.
  const Case cases[] = {{750, 30, "start:25:44100"}, {375, 30, "start:12:44100"},
                        {405, 30, "start:14:44100"}};
  for (const Case& c : cases) {
    h.video().videos[nonVRUrl] = {c.frames, c.rate, 1280, 720};
    openPractice();
    ASSERT_TRUE(h.isOpen(nonvr::ready));
    // Cleared so that the first call found below is this pass's start and not one from the pass
    // before.
    h.microphone().calls.clear();
    h.tap(nonvr::start);
    // No time passes between the tap and this check: the microphone starts within the tap itself,
    // ahead of the 0.2 s after which the video plays.
    ASSERT_FALSE(h.microphone().calls.empty()) << c.frames;
    EXPECT_EQ(h.microphone().calls.front(), c.start) << c.frames << " frames at " << c.rate;
    // Leaving the practice brings the icons back, which the next pass needs in order to open it
    // again with the next video.
    events().nonVRCanel();
    h.advance(0.7);
  }
}

TEST_F(NonVRPractice, TheVideoWaitsAtItsStartAndTheStartPlaysItWithTheIndicatorOn) {
  openPractice();
  EXPECT_TRUE(h.isOpen(nonvr::panel));
  EXPECT_FALSE(h.isOpen(at::practiceIcons));
  EXPECT_TRUE(h.isOpen(nonvr::ready));
  EXPECT_FALSE(h.isOpen(nonvr::end));
  EXPECT_FALSE(player().isPlaying()) << "paused at the first frame for the user's start";
  EXPECT_EQ(picture(nonvr::indicator), "EN/btn_recording");
  EXPECT_THAT(player().calls, testing::Contains("setUrl:" + nonVRUrl));

  h.tap(nonvr::start);
  // 0.1 s falls short of the 0.2 s delay, and the further 0.15 s makes 0.25 s, just past it. The
  // two checks hold the delay between those bounds.
  h.advance(0.1);
  EXPECT_TRUE(h.isOpen(nonvr::ready)) << "not before 0.2 s";
  h.advance(0.15);
  EXPECT_FALSE(h.isOpen(nonvr::ready));
  EXPECT_TRUE(player().isPlaying());
  EXPECT_TRUE(events().voiceRecording);
  EXPECT_EQ(picture(nonvr::indicator), "EN/btn_recording_on");
  EXPECT_TRUE(h.logged("Time: 25"));
  auto logged = h.http().requestsTo(serviceUrl("api/userlog.php"));
  ASSERT_FALSE(logged.empty());
  EXPECT_EQ(logged.back().field("op"), "non_vr");
}

TEST_F(NonVRPractice, AStartWithAnUnpreparedVideoLeavesTheReadyOverlay) {
  h.video().videos[nonVRUrl] = {750, 30, 1280, 720, 0, true};
  openPractice();
  // The start is called directly and not through its button, so the refusal has to come from the
  // method itself. The full second that follows is five times the usual delay, so a start that was
  // only late would show.
  events().nonVRStart();
  h.advance(1);
  EXPECT_TRUE(h.isOpen(nonvr::ready));
  EXPECT_FALSE(events().voiceRecording);
}

TEST_F(NonVRPractice, TheIndicatorShowsFor250FramesAndHidesFor50) {
  openPractice();
  h.tap(nonvr::start);
  // Gets past the start delay first. From there the test goes by the counter, which gains one per
  // frame whatever the frame's length, so the blink is measured in frames and not in seconds.
  h.advance(0.25, 30);
  while (events().counter < 249) h.frame(1.0 / 30);
  EXPECT_TRUE(h.isOpen(nonvr::indicator));
  h.frame(1.0 / 30);
  EXPECT_EQ(events().counter, 250);
  EXPECT_FALSE(h.isOpen(nonvr::indicator));
  while (events().counter < 299) h.frame(1.0 / 30);
  EXPECT_FALSE(h.isOpen(nonvr::indicator));
  // The frame after 299 puts the counter back to 0 and not to 300, so a full blink takes 300
  // frames: shown for 0 to 249, hidden for 250 to 299. At 30 frames a second that is ten seconds.
  h.frame(1.0 / 30);
  EXPECT_TRUE(h.isOpen(nonvr::indicator));
  EXPECT_EQ(events().counter, 0);
}

TEST_F(NonVRPractice, TheEndAfterFrame200ShowsTheEndOverlayAndStopsTheRecorder) {
  recordToTheEnd();
  EXPECT_TRUE(h.isOpen(nonvr::end));
  EXPECT_FALSE(events().voiceRecording);
  EXPECT_EQ(h.microphone().calls.back(), "end");
  EXPECT_FALSE(std::filesystem::exists(recording())) << "nothing is written before a save";

  // 750 frames end in the indicator's hidden part; the next practice shows it again.
  events().counter = 0;
  // 250 / 25 makes a ten-second video, long enough for the counter to reach the hidden part at
  // 250, and the eleven seconds below outlast it. It is scripted before the retry because the
  // retry loads the video again.
  h.video().videos[nonVRUrl] = {250, 25, 1280, 720};
  h.tap(nonvr::retry);
  h.tap(nonvr::start);
  h.advance(0.3);
  h.advance(11, 25);
  ASSERT_TRUE(h.isOpen(nonvr::end));
  EXPECT_FALSE(h.isOpen(nonvr::indicator)) << "hidden from frame 250 on";
  h.tap(nonvr::retry);
  EXPECT_TRUE(h.isOpen(nonvr::indicator));
  EXPECT_EQ(picture(nonvr::indicator), "EN/btn_recording");
}

TEST_F(NonVRPractice, AVideoStoppedBeforeFrame201DoesNotEndThePractice) {
  openPractice();
  h.tap(nonvr::start);
  h.advance(0.3);
  h.advance(5, 30);  // frame 150 or so
  // The player is stopped from outside at about frame 150. A stop only counts as the end of the
  // practice after frame 200, so here the recorder must carry on and the end overlay must stay
  // away.
  player().pause();
  h.advance(0.5);
  EXPECT_FALSE(h.isOpen(nonvr::end));
  EXPECT_TRUE(events().voiceRecording);
}

// On every platform the microphone, and the transcription that follows it while it records,
// stop the moment the practice is left, not when the video's length has passed.
TEST_F(NonVRPractice, CancelWhileRecordingReturnsToTheIconsAndWritesNoFile) {
  struct Case {
    std::string what;
    PlatformKind platform;
    std::function<void()> leave;
  };
  auto cancel = [&] { events().nonVRCanel(); };
  auto back = [&] { h.tap(at::back); };
  // Granted once for all the cases, though only the Android one is about that platform; the others
  // change the device kind and leave the permission in place.
  h.device().granted.insert("android.permission.RECORD_AUDIO");
  const Case cases[] = {{"cancel on Android", PlatformKind::Android, cancel},
                        {"cancel on an iPhone", PlatformKind::IPhone, cancel},
                        {"cancel elsewhere", PlatformKind::Other, cancel},
                        {"back on an iPhone", PlatformKind::IPhone, back},
                        {"back elsewhere", PlatformKind::Other, back}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    h.device().kind = c.platform;
    openPractice();
    h.tap(nonvr::start);
    h.advance(0.3);
    h.advance(2);
    ASSERT_TRUE(h.microphone().isRecording(""));
    c.leave();
    // One frame is all the practice gets to close its panel, stop the player and stop the
    // microphone. A longer wait would hide a stop that comes late.
    h.frame();
    EXPECT_FALSE(h.isOpen(nonvr::panel));
    EXPECT_TRUE(h.isOpen(at::practiceIcons));
    EXPECT_FALSE(events().voiceRecording);
    EXPECT_FALSE(player().isPlaying());
    EXPECT_FALSE(h.microphone().isRecording(""));
    // Streams add up over the cases, so the last one belongs to this case. The 30 seconds that
    // follow are longer than the 25-second video, so a recorder that ran on to the video's end
    // would add samples and change the count.
    std::size_t heard = h.speech().streams().back().samples.size();
    h.advance(30);
    EXPECT_EQ(h.speech().streams().back().samples.size(), heard) << "nothing transcribed after";
    // About 2.3 seconds were recorded, some 101,000 samples, against a bound of 220,500. A whole
    // take would be 1,102,500, so the bound leaves room for timing but not for the full length.
    EXPECT_LT(heard, std::size_t(5 * 44100));
    EXPECT_FALSE(std::filesystem::exists(recording()));
    h.advance(0.7);
  }
}

TEST_F(NonVRPractice, RetryReloadsTheVideoAndKeepsTheSavedFileUntilTheNextSave) {
  writeRecording();
  // The file holds three seconds here and the practice lasts 25, so a recording written at the end
  // or on retry would change the size.
  auto before = std::filesystem::file_size(recording());
  recordToTheEnd();
  player().calls.clear();
  h.tap(nonvr::retry);
  EXPECT_FALSE(h.isOpen(nonvr::end));
  EXPECT_TRUE(h.isOpen(nonvr::ready));
  // The matcher asks only that these three calls are among those made since the clear; it checks
  // neither their order nor what else was called.
  EXPECT_THAT(player().calls, testing::IsSupersetOf(std::vector<std::string>{
                                 "setUrl:" + nonVRUrl, "prepare", "play"}));
  EXPECT_EQ(std::filesystem::file_size(recording()), before);
}

TEST_F(NonVRPractice, SaveTranscribesUploadsInOrderAndOpensTheSavedList) {
  // A partial result is logged but never joins the transcript; each final result adds one line.
  // "hel" is therefore missing from the text below, which is "hello\nworld\n".
  h.speech().partialAt(0.5, "hel");
  h.speech().resultAt(1.0, "hello");
  h.speech().resultAt(2.0, "world");
  recordToTheEnd();
  h.tap(nonvr::save);
  EXPECT_TRUE(h.isOpen(at::loading));
  // Checked before any frame runs: the file is written and the loading panel is up as soon as the
  // tap returns.
  EXPECT_TRUE(std::filesystem::exists(recording()));
  h.advance(2);

  EXPECT_EQ(events().speechText, "hello\nworld\n");
  EXPECT_TRUE(h.logged("<color=yellow>hel</color>"));
  EXPECT_TRUE(h.logged("<color=green>hello</color>"));
  auto uploads = h.http().requestsTo(uploadUrl);
  ASSERT_EQ(uploads.size(), 1u);
  const HttpRequest& form = uploads[0].request;
  // The comparison covers the order of the fields as well as their names, so adding or moving a
  // field in the form has to be matched here. The value of uploadid is not checked.
  EXPECT_EQ(uploads[0].fieldNames(), (std::vector<std::string>{"deviceid", "token", "module", "ex",
                                                               "audiotext", "vrmode", "userid",
                                                               "uploadid"}));
  ASSERT_TRUE(form.file.has_value());
  EXPECT_EQ(form.file->field, "audio");
  EXPECT_EQ(form.file->fileName, "presentation0.mp3");
  EXPECT_EQ(form.file->contentType, "application/octet-stream");
  EXPECT_EQ(form.file->bytes.size(), std::filesystem::file_size(recording()));
  EXPECT_EQ(uploads[0].field("deviceid"), "dev-1");
  EXPECT_EQ(uploads[0].field("token"), "tok-1234");
  EXPECT_EQ(uploads[0].field("module"), "2");
  EXPECT_EQ(uploads[0].field("ex"), "ex1_elementary");
  EXPECT_EQ(uploads[0].field("audiotext"), "hello\nworld\n");
  EXPECT_EQ(uploads[0].field("vrmode"), "no");
  EXPECT_EQ(uploads[0].field("userid"), "u9");
  EXPECT_TRUE(h.logContains("Form upload complete! "));

  EXPECT_FALSE(h.isOpen(nonvr::panel));
  EXPECT_FALSE(h.isOpen(at::loading));
  EXPECT_TRUE(h.isOpen(at::savedList)) << "the check with show true opens the list";
  // The request's place in the order they left; none: past the end.
  const auto& sent = h.http().requests();
  auto lastTo = [&](const std::string& url) {
    std::size_t at = sent.size();
    for (std::size_t i = 0; i < sent.size(); ++i)
      if (sent[i].request.url == url) at = i;
    return at;
  };
  // Rules out the value that means "none": a check that was never sent would give sent.size(),
  // which is greater than any real place, and the comparison below would pass. The last check
  // counts because opening the practice panel has already sent an earlier one.
  ASSERT_LT(lastTo(checkUrl), sent.size());
  EXPECT_GT(lastTo(checkUrl), lastTo(uploadUrl)) << "the list is asked for after the upload";
}

// The recogniser hears the practice as it is recorded; at the save only the end remains, and
// the transcript is left beside the recording for the file it belongs to.
TEST_F(NonVRPractice, ThePracticeIsTranscribedWhileItRecords) {
  h.speech().resultAt(1.0, "hello");
  h.speech().resultAt(2.0, "world");
  recordToTheEnd();
  auto streams = h.speech().streams();
  ASSERT_EQ(streams.size(), 1u);
  // At least 24.5 of the 25 seconds, 1,080,450 samples, must have reached the recogniser before
  // the save, leaving at most half a second for the save to hand over.
  EXPECT_GE(streams[0].samples.size(), std::size_t(24.5 * 44100)) << "heard while recording";
  EXPECT_TRUE(h.http().requestsTo(uploadUrl).empty());
  EXPECT_EQ(events().speechText, "") << "nothing reported before the save";

  h.tap(nonvr::save);
  h.advance(2);
  ASSERT_EQ(h.speech().streams().size(), 1u) << "not transcribed a second time";
  EXPECT_TRUE(h.speech().streams()[0].ended);
  EXPECT_EQ(h.speech().streams()[0].samples.size(), 25u * 44100) << "the whole recording";
  auto uploads = h.http().requestsTo(uploadUrl);
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_EQ(uploads[0].field("audiotext"), "hello\nworld\n");
  auto mp3 = readWholeFile(recording());
  ASSERT_TRUE(mp3);
  // The transcript is looked up with the bytes of the recording, so it is found only if it was
  // made for exactly this file. Its results are kept without line ends; those are added when the
  // text for the upload is joined.
  auto transcript = matchingTranscript(h.dataDir(), 0, *mp3);
  ASSERT_TRUE(transcript);
  EXPECT_EQ(transcript->results, (std::vector<std::string>{"hello", "world"}));
  EXPECT_EQ(transcript->frames, 25u * 44100);
}

// A recording left by a VR scene is uploaded with the transcript beside it when that
// transcript is of the very same file, without decoding or transcribing it again; otherwise
// the file is transcribed as before.
TEST_F(NonVRPractice, APendingRecordingTakesItsOwnTranscriptAndNoOther) {
  struct Case {
    std::string what;
    std::function<std::string(const Bytes& mp3)> transcriptFile;  // empty: none
    bool transcribed;
    std::string audiotext;
  };
  // Builds a transcript of the length that writeRecording gives, three seconds, so that only the
  // checksum varies. Its words differ from the recogniser's "from vr", and the uploaded text thus
  // shows which of the two was used.
  auto of = [](std::uint64_t checksum) {
    return formatTranscript({3 * 44100, checksum, {"from the", "headset"}});
  };
  // Only an intact transcript with the right checksum is used. One whose checksum is off by one,
  // one cut to 40 characters and a missing one all fall back to the recogniser.
  const Case cases[] = {
      {"its own", [&](const Bytes& mp3) { return of(recordingChecksum(mp3)); }, false,
       "from the\nheadset\n"},
      {"an earlier recording's", [&](const Bytes& mp3) { return of(recordingChecksum(mp3) + 1); },
       true, "from vr\n"},
      {"cut off", [&](const Bytes& mp3) { return of(recordingChecksum(mp3)).substr(0, 40); }, true,
       "from vr\n"},
      {"none", nullptr, true, "from vr\n"},
  };
  h.speech().resultAt(1.0, "from vr");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeRecording();
    auto transcriptFile = h.dataDir() / transcriptFileName(0);
    // The pass before may have left a transcript, which would spoil the case that has none. The
    // new one is written after the recording because its checksum is taken from those bytes.
    std::filesystem::remove(transcriptFile);
    if (c.transcriptFile) std::ofstream(transcriptFile) << c.transcriptFile(*readWholeFile(recording()));
    h.http().clearRequests();
    // The requests are cleared for each pass but the streams are not, so a new transcription shows
    // only as growth over this count.
    auto streamsBefore = h.speech().streams().size();
    prefs().setString(prefs::pendingUploadAudio, "YES");
    h.advance(5);

    EXPECT_EQ(h.speech().streams().size() > streamsBefore, c.transcribed);
    auto uploads = h.http().requestsTo(uploadUrl);
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].field("audiotext"), c.audiotext);
    EXPECT_EQ(prefs().getString(prefs::pendingUploadAudio), "NO");
    EXPECT_FALSE(h.isOpen(at::loading));
  }
}

TEST_F(NonVRPractice, NothingRecognisedUploadsAnEmptyTranscript) {
  recordToTheEnd();
  // With no result scripted the recogniser stays silent. The upload must still go out, since a
  // silent recogniser is no reason to hold a recording back.
  h.tap(nonvr::save);
  h.advance(2);
  auto uploads = h.http().requestsTo(uploadUrl);
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_EQ(uploads[0].field("audiotext"), "");
}

TEST_F(NonVRPractice, ASpeechFailureUploadsWhatWasHeardSoFar) {
  // The result at 0.5 s comes before the error at 1.0 s and must survive it: the error is logged,
  // the upload carries "hello\n" and the loading panel still closes.
  h.speech().resultAt(0.5, "hello");
  h.speech().errorAt(1.0, "decoder broke");
  recordToTheEnd();
  h.tap(nonvr::save);
  h.advance(2);
  EXPECT_TRUE(h.logContains("decoder broke"));
  auto uploads = h.http().requestsTo(uploadUrl);
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_EQ(uploads[0].field("audiotext"), "hello\n");
  EXPECT_FALSE(h.isOpen(at::loading));
}

TEST_F(NonVRPractice, APendingVRRecordingUploadsWithoutGoingBackAndEndsNo) {
  h.speech().resultAt(1.0, "from vr");
  writeRecording();
  tapAndWait(at::bottomMenu(1));  // the table of contents, whose back step leaves the module
  ASSERT_TRUE(h.isOpen(at::toc));
  // Setting the value is the whole trigger: the main scene reads it on its next frame. It moves
  // from YES to PROCESSING when the upload is taken up, and to NO once it is over, so later frames
  // do not start a second upload.
  prefs().setString(prefs::pendingUploadAudio, "YES");
  h.frame();
  EXPECT_EQ(prefs().getString(prefs::pendingUploadAudio), "PROCESSING");
  EXPECT_TRUE(h.isOpen(at::loading));
  EXPECT_TRUE(events().btnBackDisabled);
  h.advance(5);

  auto uploads = h.http().requestsTo(uploadUrl);
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_EQ(uploads[0].field("vrmode"), "no");
  EXPECT_EQ(uploads[0].field("audiotext"), "from vr\n");
  EXPECT_EQ(prefs().getString(prefs::pendingUploadAudio), "NO");
  EXPECT_TRUE(h.isOpen(at::toc)) << "no back step";
  EXPECT_TRUE(h.isOpen(at::root));
  EXPECT_FALSE(h.isOpen(at::loading));
  EXPECT_FALSE(h.http().requestsTo(checkUrl).empty());
}

TEST_F(NonVRPractice, APublicSpeakingSaveSendsItsOwnFormAndLeavesThePendingValueAlone) {
  h.speech().resultAt(1.0, "my talk");
  writeRecording();
  prefs().setString(prefs::PSVRExitAction, "PENDINGSAVE");
  prefs().setString(prefs::pendingUploadAudio, "NO");
  prefs().setInt(prefs::PSVRID, 42);
  // The view is left dimmed and deaf to touches so that the save has something to undo: afterwards
  // it must be reloaded exactly once, fully opaque and usable again.
  view().opacity = 0.3f;
  view().userInteraction = false;
  int reloads = view().reloads;
  events().PSVRSave();
  EXPECT_TRUE(h.isOpen(at::loading));
  h.advance(5);

  auto uploads = h.http().requestsTo(speakingUploadUrl);
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_EQ(uploads[0].fieldNames(),
            (std::vector<std::string>{"deviceid", "token", "recordid", "audiotext", "userid",
                                      "uploadid"}));
  EXPECT_EQ(uploads[0].field("recordid"), "42");
  EXPECT_EQ(uploads[0].field("audiotext"), "my talk\n");
  ASSERT_TRUE(uploads[0].request.file.has_value());
  EXPECT_EQ(uploads[0].request.file->fileName, "presentation0.mp3");
  EXPECT_TRUE(h.http().requestsTo(uploadUrl).empty());
  EXPECT_EQ(prefs().getString(prefs::PSVRExitAction), "");
  EXPECT_EQ(prefs().getString(prefs::pendingUploadAudio), "NO");
  EXPECT_EQ(view().reloads, reloads + 1);
  EXPECT_EQ(view().opacity, 1);
  EXPECT_TRUE(view().userInteraction);
  EXPECT_FALSE(h.isOpen(at::loading));
}

TEST_F(NonVRPractice, ARecordingThatCannotBeLoadedIsGivenUpWithAMessage) {
  struct Case {
    std::string what;
    // The values set before the attempt, then those expected after it. A pending upload ends as
    // NO, the public-speaking action ends empty, and neither route touches the other's value.
    std::string pending, psAction;
    std::string pendingAfter, psActionAfter;
  };
  const Case cases[] = {
      {"pending VR upload", "YES", "", "NO", ""},
      {"public-speaking save", "", "PENDINGSAVE", "", ""},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(recording());
    prefs().setString(prefs::PSVRExitAction, c.psAction);
    prefs().setString(prefs::pendingUploadAudio, c.pending);
    view().userInteraction = false;
    // The public-speaking save has to be called, while the pending upload is picked up from its
    // value by the frames below. The file has been removed, so either route finds nothing to load.
    if (!c.psAction.empty()) events().PSVRSave();
    h.advance(0.5);
    EXPECT_EQ(prefs().getString(prefs::pendingUploadAudio), c.pendingAfter) << c.what;
    EXPECT_EQ(prefs().getString(prefs::PSVRExitAction), c.psActionAfter) << c.what;
    EXPECT_FALSE(h.isOpen(at::loading)) << c.what;
    EXPECT_TRUE(h.isOpen(nonvr::problem)) << c.what;
    EXPECT_EQ(h.component<Text>(nonvr::problem).text,
              "The recording could not be read, so it was not uploaded.");
    if (!c.psAction.empty()) EXPECT_TRUE(view().userInteraction) << c.what;
    EXPECT_TRUE(h.http().requestsTo(uploadUrl).empty()) << c.what;
    // The message closes by itself within these five seconds, which also lets the next pass see a
    // message of its own.
    h.advance(5);
    EXPECT_FALSE(h.isOpen(nonvr::problem)) << c.what;
  }
}

// A recording that could not be kept for its upload is held in the file: the next practice is
// not saved over it, and the user is told why.
TEST_F(NonVRPractice, ARecordingHeldForItsUploadIsNotSavedOver) {
  writeRecording();
  const auto held = readWholeFile(recording());
  // This mark is what says the file is still owed to an upload. It is set before the practice, so
  // the save meets it and must leave the bytes alone. It is still YES at the end, so the earlier
  // recording keeps its claim to be sent.
  prefs().setString(prefs::pendingNonVRUpload, "YES");
  recordToTheEnd();
  h.tap(nonvr::save);
  h.advance(3);
  EXPECT_EQ(readWholeFile(recording()), held);
  EXPECT_TRUE(h.http().requestsTo(uploadUrl).empty());
  EXPECT_FALSE(h.isOpen(at::loading));
  EXPECT_FALSE(h.isOpen(nonvr::panel));
  EXPECT_TRUE(h.isOpen(nonvr::problem));
  EXPECT_EQ(h.component<Text>(nonvr::problem).text,
            "An earlier recording is not sent yet, so this practice was not saved. Free some "
            "space and connect, then start the app again.");
  EXPECT_EQ(prefs().getString(prefs::pendingNonVRUpload), "YES");
}

// On a full disk the save keeps the earlier recording: uploading that file now would send an
// earlier practice as this one.
TEST_F(NonVRPractice, OnAFullDiskTheEarlierRecordingIsNotUploadedAsThisOne) {
  writeRecording();
  const auto earlier = readWholeFile(recording());
  recordToTheEnd();
  {
    // The disk is full only while this object lives. The loop steps single frames until the failed
    // save is logged, at most 20, so the condition covers the write and the rest of the flow runs
    // without it.
    FullDisk full;
    h.tap(nonvr::save);
    for (int frames = 0; !h.logContains("could not be saved as presentation0.mp3") && frames < 20; ++frames)
      h.frame();
  }
  h.advance(3);
  EXPECT_EQ(readWholeFile(recording()), earlier);
  EXPECT_TRUE(h.logContains("The recording could not be saved as presentation0.mp3"));
  EXPECT_TRUE(h.http().requestsTo(uploadUrl).empty());
  EXPECT_FALSE(h.isOpen(at::loading));
  EXPECT_TRUE(h.isOpen(nonvr::problem));
  EXPECT_EQ(h.component<Text>(nonvr::problem).text,
            "The recording could not be saved, so it was not uploaded.");
}

}  // namespace
// The upload sends the bytes its save wrote and no others: a file that holds something else by
// the time the upload reads it (here an earlier practice's, put back between the write and its
// outcome) is not sent as this practice, and its mark is let go.
TEST_F(NonVRPractice, AFileThatNoLongerHoldsTheSavedBytesIsNotUploaded) {
  writeRecording();
  const auto earlier = readWholeFile(recording());
  recordToTheEnd();
  h.tap(nonvr::save);
  // Steps frame by frame until the save has replaced the earlier bytes, and stops there so that
  // the old file can be put back before another frame runs. The assertion after it tells a real
  // write from a loop that merely used up its 20 frames.
  for (int frames = 0; readWholeFile(recording()) == earlier && frames < 20; ++frames) h.frame();
  ASSERT_NE(readWholeFile(recording()), earlier) << "the save wrote its file";
  writeRecording();
  h.advance(3);
  EXPECT_TRUE(h.http().requestsTo(uploadUrl).empty());
  EXPECT_TRUE(h.logContains("the file no longer holds the recording its save wrote"));
  // Unlike a recording held for its upload, this one has nothing left to send, so its mark must
  // end empty; a mark left at YES would make the next save refuse to write.
  EXPECT_EQ(prefs().getString(prefs::pendingNonVRUpload), "");
  EXPECT_FALSE(h.isOpen(at::loading));
  EXPECT_TRUE(h.isOpen(nonvr::problem));
}

}  // namespace rehearse::test
