// The VR scenes transcribe a practice while it records and leave the transcript beside the
// recording; the panel scene's uploads take it from there instead of decoding and transcribing
// the file again, and a practice that is not saved leaves no transcript behind.
#include <gmock/gmock.h>

#include "audio/recording_transcript.h"
#include "core/files.h"
#include "tests/core/test_images.h"
#include "vr_practice_fixture.h"

namespace rehearse::test {
namespace {

const std::string uploadUrl = serviceUrl("api/upload_audio.php");
const std::string speakingUploadUrl = siteUrl("api/upload_speaking_audio.php");
const std::string checkUrl = serviceUrl("api/get_saved_record.php");

class StreamedTranscript : public VRPracticeTest {
 protected:
  void SetUp() override {
    VRPracticeTest::SetUp();
    startApp();
    h.http().reply(checkUrl, SimReply::ok(R"({"status_message":"ok","data":[]})"));
    h.speech().resultAt(1.0, "good morning", {{"good", 0.4, 0.6}, {"morning", 0.6, 1.0}});
    h.speech().resultAt(2.0, "dear delegates", {{"dear", 1.3, 1.5}, {"delegates", 1.5, 2.0}});
  }
  // What the public-speaking practice record leaves for the room.
  void prepareRoom() {
    prefs().setInt(prefs::noOfSlides, 1);
    prefs().setString(prefs::PSVRScene, "business");
    prefs().setInt(prefs::recordLength, 1);
    prefs().setInt(prefs::PSVRID, 42);
    prefs().save();
    writeFile(h.dataDir() / "slide0.jpg", sampleJpeg());
  }
  std::filesystem::path transcriptFile() { return h.dataDir() / transcriptFileName(0); }

  // The scene's capture was the only stream the recogniser was given, heard to its end, and the
  // transcript beside the recording is of that very file.
  void expectTranscribedOnceWhileRecording() {
    auto streams = h.speech().streams();
    ASSERT_EQ(streams.size(), 1u) << "one transcription, made while recording";
    EXPECT_TRUE(streams[0].ended);
    auto mp3 = readWholeFile(recording());
    ASSERT_TRUE(mp3);
    auto transcript = matchingTranscript(h.dataDir(), 0, *mp3);
    ASSERT_TRUE(transcript) << "the transcript belongs to the saved recording";
    EXPECT_THAT(transcript->results, ::testing::ElementsAre("good morning", "dear delegates"));
    ASSERT_TRUE(transcript->words) << "the words go with it, for the practice report";
    EXPECT_EQ(transcript->words->size(), 4u);
    EXPECT_EQ(transcript->words->back(), (WordTiming{"delegates", 1.5, 2.0}));
  }
  // The upload sent what was heard while recording, without a second transcription.
  void expectUploadedWithoutTranscribingAgain(const std::string& url) {
    auto uploads = h.http().requestsTo(url);
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].field("audiotext"), "good morning\ndear delegates\n");
    EXPECT_EQ(h.speech().streams().size(), 1u) << "the file was not transcribed again";
    EXPECT_TRUE(h.logContains("it is not transcribed again"));
  }
};

TEST_F(StreamedTranscript, AnInterpretingPracticeIsUploadedWithWhatWasHeardWhileItRecorded) {
  prefs().setString(prefs::pendingUploadAudio, "NO");
  enterInterpreting("1", 4);
  untilReady();
  gazeAndTrigger(vr::start + "/button");
  h.advance(4.5);
  ASSERT_TRUE(h.isOpen(vr::end));
  gazeAndTrigger(vr::end + "/save/button");
  ASSERT_FALSE(loaded(interpretingScene));
  ASSERT_EQ(storedOnDisk(prefs::pendingUploadAudio), "YES");
  expectTranscribedOnceWhileRecording();

  h.advance(3);  // the panel scene's pending-upload check
  EXPECT_EQ(prefs().getString(prefs::pendingUploadAudio), "NO");
  expectUploadedWithoutTranscribingAgain(uploadUrl);
}

TEST_F(StreamedTranscript, APublicSpeakingPracticeIsUploadedWithWhatWasHeardWhileItRecorded) {
  prepareRoom();
  enter("PSVRScene");
  h.advance(0.1);
  gazeAndTrigger(vr::start + "/button");
  h.advance(60);
  ASSERT_TRUE(h.isOpen(vr::end)) << "the minute is up";
  gazeAndTrigger(vr::end + "/save/button");
  ASSERT_FALSE(loaded("PSVRScene"));
  expectTranscribedOnceWhileRecording();

  // What the public-speaking panel does with the scene's "SAVE".
  prefs().setString(prefs::PSVRExitAction, "PENDINGSAVE");
  h.component<InterpretingEvents>("EventSystem").PSVRSave();
  h.advance(3);
  expectUploadedWithoutTranscribingAgain(speakingUploadUrl);
}

// The close control ends a practice without a save: what it heard must not be left where a
// later upload could take it for a recording's transcript.
TEST_F(StreamedTranscript, AClosedPracticeLeavesNoTranscript) {
  struct Case {
    std::string scene;
    std::function<void()> enterAndStart;
  };
  const Case cases[] = {
      {interpretingScene,
       [&] {
         enterInterpreting("1", 10);
         untilReady();
         gazeAndTrigger(vr::start + "/button");
       }},
      {"PSVRScene",
       [&] {
         prepareRoom();
         enter("PSVRScene");
         h.advance(0.1);
         gazeAndTrigger(vr::start + "/button");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    std::filesystem::remove(transcriptFile());
    c.enterAndStart();
    auto streamsBefore = h.speech().streams().size();
    h.advance(3);  // past the first results
    ASSERT_GT(h.speech().streams().size(), streamsBefore) << "heard while recording";
    h.xr().pressClose();
    h.frame();
    ASSERT_FALSE(loaded(c.scene));
    h.advance(1);
    EXPECT_FALSE(std::filesystem::exists(transcriptFile()));
  }
}

}  // namespace
}  // namespace rehearse::test
