#include "audio/sound_recording_manager.h"

#include <gtest/gtest.h>

#include <fstream>

#include "audio/recording_transcript.h"
#include "audio/wav_to_mp3.h"
#include "audio_fixtures.h"
#include "core/outbox.h"
#include "core/prefs_keys.h"
#include "engine/audio_source.h"
#include "recording_harness.h"
#include "tests/core/full_disk.h"

namespace rehearse {
namespace {

using test::level;

class RecordingManager : public testing::Test {
 protected:
  void SetUp() override {
    sim().microphone().source = test::toneClip(30.0).samples;
    ASSERT_EQ(sim().load("Recording"), "");
    sim().frame();
  }

  SimHarness& sim() { return app.sim; }
  SoundRecordingManager& manager() { return sim().component<SoundRecordingManager>("EventSystem"); }
  AudioSource& source() { return sim().component<AudioSource>("EventSystem"); }
  // A capture of `length` seconds stopped after `seconds`.
  void record(int length, double seconds) {
    manager().startRecording(length);
    sim().advance(seconds);
    manager().stopRecording();
  }
  // The file is written away from the UI thread, once the work still in flight is done, and
  // reported a frame after that.
  Result<SavedRecording> save(int session) {
    auto saved = manager().saveRecording(session).file;
    for (int frames = 0; !saved.done() && frames < 10; ++frames) sim().frame();
    EXPECT_TRUE(saved.done());
    return saved.done() ? saved.value() : Error{"not reported within ten frames"};
  }
  std::vector<std::uint8_t> fileBytes(int session) {
    return readWholeFile(app.file(session)).value_or(std::vector<std::uint8_t>{});
  }

  test::RecordingHarness app{AUDIO_TEST_SCENES};
};

TEST_F(RecordingManager, InitialisesTheRecorderWhenItStarts) {
  EXPECT_TRUE(sim().logged("Success : True"));
  EXPECT_EQ(manager().log, "\nSuccess");
  EXPECT_TRUE(manager().recorder()->ready());
}

// Its handlers listen only while it is enabled, and each enabling brings a new recorder.
TEST_F(RecordingManager, DisablingUnsubscribesAndEnablingResubscribesWithANewRecorder) {
  const MicrophoneRecorder* first = manager().recorder();
  auto& events = MicrophoneRecorder::events();
  const std::size_t listening = events.finished.connectionCount();

  manager().setEnabled(false);
  EXPECT_EQ(events.finished.connectionCount(), listening - 1);
  EXPECT_EQ(manager().recorder(), first) << "a disabled manager keeps its recorder";
  // Another recorder's error is not heard while disabled.
  MicrophoneRecorder other(nullptr);
  other.initialise();
  EXPECT_EQ(manager().log, "\nSuccess");

  manager().setEnabled(true);
  EXPECT_NE(manager().recorder(), first);
  EXPECT_EQ(events.finished.connectionCount(), listening);
  other.initialise();
  EXPECT_EQ(manager().log, "\nSuccess\nError Microphone not found.");
}

// Before it is ready the recorder opens and at once closes a short capture on its device, and
// keeps the device's sample rates; a device that reports none is taken to go up to 44100 Hz.
TEST(RecorderProbe, OpensAShortCaptureBeforeItIsReady) {
  const struct {
    FrequencyRange reported;
    int min, max;
  } cases[] = {{{0, 0}, 0, 44100}, {{8000, 48000}, 8000, 48000}, {{16000, 16000}, 16000, 16000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reported.max);
    SimMicrophone microphone;
    microphone.range = c.reported;
    MicrophoneRecorder recorder(&microphone);
    std::vector<std::string> callsWhenReady;
    Component listener;  // the case's own: its handler ends with it
    MicrophoneRecorder::events().initialised.connect(listener, [&](bool) { callsWhenReady = microphone.calls; });
    recorder.initialise();
    EXPECT_EQ(callsWhenReady, (std::vector<std::string>{"start:10:4400", "end"}));
    EXPECT_TRUE(recorder.ready());
    EXPECT_EQ(recorder.frequencies().min, c.min);
    EXPECT_EQ(recorder.frequencies().max, c.max);
    EXPECT_FALSE(recorder.recording());
    EXPECT_EQ(recorder.clip(), nullptr) << "the probe's clip is not a recording";
  }
}

TEST(RecordingManagerWithoutMicrophone, SaysSoAndStaysEnabled) {
  test::RecordingHarness app{AUDIO_TEST_SCENES};
  app.sim.microphone().deviceNames.clear();
  ASSERT_EQ(app.sim.load("Recording"), "");
  app.sim.frame();
  auto& manager = app.sim.component<SoundRecordingManager>("EventSystem");
  EXPECT_TRUE(app.sim.logged("Error : Microphone not found."));
  EXPECT_FALSE(app.sim.logContains("Success"));
  EXPECT_EQ(manager.log, "\nError Microphone not found.");
  EXPECT_TRUE(manager.enabled());

  // A capture cannot start, and there is then nothing to save.
  manager.startRecording(5);
  manager.saveRecording(0);
  EXPECT_FALSE(std::filesystem::exists(app.file(0)));
}

// The clip keeps the length fixed at the start; what the capture did not reach is silent.
TEST_F(RecordingManager, SavesTheFullRequestedLengthOfARecordingStoppedEarly) {
  record(10, 3.0);
  ASSERT_TRUE(save(0).ok());

  const auto saved = app.saved(0);
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->frames(), 10u * 44100);
  EXPECT_NEAR(level(*saved, 0.2, 2.8), 0.5 / std::sqrt(2.0), 0.02);
  EXPECT_LT(level(*saved, 3.2, 10.0), 0.001);
  // The recording stays with the audio source, stopped, for the transcription to read.
  EXPECT_EQ(source().clip, manager().recorder()->clip());
  EXPECT_FALSE(source().isPlaying());
}

TEST_F(RecordingManager, SavesARunningCaptureAsItIsAndLetsItGoOn) {
  manager().startRecording(4);
  sim().advance(1.0);
  ASSERT_TRUE(save(0).ok());
  const auto saved = app.saved(0);
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->frames(), 4u * 44100);
  EXPECT_LT(level(*saved, 1.2, 4.0), 0.001);
  EXPECT_TRUE(manager().recorder()->recording());
  EXPECT_FALSE(manager().recorder()->recorded());
}

// Captures saved in the ways a practice saves them, the frames falling evenly or not.
struct CaptureCase {
  const char* name;
  int length;
  double seconds;
  bool stop;
  double fps;
};
const CaptureCase captureCases[] = {{"run to its end", 3, 3.5, true, 60},
                                    {"stopped early", 4, 1.3, true, 60},
                                    {"saved while it runs on", 4, 1.7, false, 60},
                                    {"uneven frames", 3, 2.9, true, 37}};

// The recording is encoded while it is captured; the file must hold the very bytes that
// encoding the whole clip at the moment of the save gives, however the frames fell.
TEST_F(RecordingManager, AFileEncodedWhileRecordingHasTheBytesOfTheWholeClipEncodedAtTheSave) {
  for (const CaptureCase& c : captureCases) {
    SCOPED_TRACE(c.name);
    manager().startRecording(c.length);
    sim().advance(c.seconds, c.fps);
    if (c.stop) manager().stopRecording();
    const auto whole = WavToMp3::ConvertWavToMp3(*manager().recorder()->clip(), 64);
    ASSERT_TRUE(whole);
    auto saved = manager().saveRecording(0).file;
    EXPECT_FALSE(saved.done()) << "written away from the frame";
    sim().advance(0.5);
    ASSERT_TRUE(saved.done());
    ASSERT_TRUE(saved.value()) << saved.value().error().message;
    EXPECT_EQ(saved.value()->checksum, recordingChecksum(*whole));
    EXPECT_EQ(fileBytes(0), *whole);
  }
}

// An hour planned takes memory only for what the microphone has heard.
TEST_F(RecordingManager, ACapturesMemoryFollowsWhatItHeardNotItsPlannedLength) {
  manager().startRecording(3600);
  sim().advance(2.0);
  const AudioClip& clip = *manager().recorder()->clip();
  ASSERT_TRUE(clip.captured);
  EXPECT_EQ(clip.frames(), 3600u * 44100);
  const std::size_t heard = 2 * 44100 * sizeof(std::int16_t);
  EXPECT_GE(clip.captured->heldBytes(), heard);
  EXPECT_LE(clip.captured->heldBytes(), heard + CapturedSamples::kBlock * sizeof(std::int16_t));
}

// A long capture whose older blocks go to the scratch file saves, as it records and again
// from the clip after that, the very bytes of one held whole in memory.
TEST(RecordingManagerMovingBlocks, SavesTheBytesOfACaptureHeldInMemory) {
  struct Saved {
    std::vector<std::uint8_t> first, second;
    std::size_t moved = 0;
  };
  const auto recordAndSaveTwice = [](bool moving) {
    test::RecordingHarness app{AUDIO_TEST_SCENES};
    auto& microphone = app.sim.microphone();
    microphone.source = test::toneClip(7.3, 44100, {440.0, 1234.5}).samples;
    microphone.repeats = true;
    if (moving)
      microphone.scratchWindow = 2;
    else
      microphone.scratchFolder.clear();
    EXPECT_EQ(app.sim.load("Recording"), "");
    app.sim.frame();
    auto& manager = app.sim.component<SoundRecordingManager>("EventSystem");
    manager.startRecording(40);
    app.sim.advance(31.0);
    manager.stopRecording();
    Saved saved;
    for (int session : {0, 1}) {
      auto file = manager.saveRecording(session).file;
      for (int frames = 0; !file.done() && frames < 10; ++frames) app.sim.frame();
      EXPECT_TRUE(file.done() && file.value().ok());
      (session == 0 ? saved.first : saved.second) = readWholeFile(app.file(session)).value_or(std::vector<std::uint8_t>{});
    }
    saved.moved = manager.recorder()->clip()->captured->movedBytes();
    return saved;
  };
  const Saved inMemory = recordAndSaveTwice(false);
  const Saved moved = recordAndSaveTwice(true);
  EXPECT_EQ(inMemory.moved, 0u);
  EXPECT_GT(moved.moved, 15 * CapturedSamples::kBlock) << "most of the capture went to the file";
  ASSERT_FALSE(inMemory.first.empty());
  EXPECT_EQ(moved.first, inMemory.first) << "encoded while recording";
  EXPECT_EQ(moved.second, inMemory.second) << "encoded from the clip at a second save";
  EXPECT_EQ(inMemory.second, inMemory.first);
}

// What is worked out of a recording as it records (the report's voice) sees every sample of the
// clip the file holds, once and in order: the capture's as it arrives, and the rest of the clip
// at the save. Nothing follows the save.
TEST_F(RecordingManager, HandsOnEachSampleOfTheSavedClipOnceInOrder) {
  for (const CaptureCase& c : captureCases) {
    SCOPED_TRACE(c.name);
    struct Heard {
      AudioClipPtr clip;
      std::size_t from;
      std::vector<float> samples;
    };
    std::vector<Heard> heard;
    auto connection = manager().heard.connect(
        manager(), [&](const AudioClipPtr& clip, std::size_t from, std::span<const float> samples) {
          heard.push_back({clip, from, {samples.begin(), samples.end()}});
        });
    manager().startRecording(c.length);
    sim().advance(c.seconds, c.fps);
    EXPECT_FALSE(heard.empty()) << "heard while it records";
    if (c.stop) manager().stopRecording();
    const AudioClipPtr clip = manager().recorder()->clip();
    if (c.stop) {
      sim().advance(0.2);
      std::size_t before = 0;
      for (const Heard& h : heard) before += h.samples.size();
      EXPECT_EQ(before, manager().recorder()->reached());
      // The silence the microphone never reached waits for a save, which may not come.
      if (c.seconds < c.length) EXPECT_LT(before, clip->frames());
    }
    std::vector<float> whole(clip->sampleCount());
    clip->read(0, whole);
    ASSERT_TRUE(save(0).ok());
    sim().advance(0.5);
    std::vector<float> joined;
    for (const Heard& h : heard) {
      EXPECT_EQ(h.clip, clip);
      EXPECT_EQ(h.from, joined.size()) << "in order, none twice";
      joined.insert(joined.end(), h.samples.begin(), h.samples.end());
    }
    EXPECT_EQ(joined, whole);
    connection.disconnect();
  }
}

TEST_F(RecordingManager, ListenRecordingStaysSilentUntilTheCaptureIsStopped) {
  manager().listenRecording();
  EXPECT_FALSE(source().isPlaying()) << "before any capture";

  manager().startRecording(2);
  sim().advance(2.5);  // the capture has run its full length, which raises nothing by itself
  manager().listenRecording();
  EXPECT_FALSE(source().isPlaying()) << "during the capture";

  manager().stopRecording();
  manager().listenRecording();
  EXPECT_TRUE(source().isPlaying());
  EXPECT_EQ(source().clip, manager().recorder()->clip());
}

// Listening to the recording is not turned down with the listener's volume, which still
// scales what the source plays otherwise.
TEST_F(RecordingManager, ListeningIgnoresTheListenerVolume) {
  sim().audio().setListenerVolume(0.25f);
  const auto other = std::make_shared<AudioClip>(test::toneClip(1.0));
  source().clip = other;
  source().play();
  ASSERT_NE(sim().audio().voicePlaying(other), nullptr);
  EXPECT_FLOAT_EQ(sim().audio().voicePlaying(other)->loudness(), 0.25f);

  record(2, 1.0);
  manager().listenRecording();
  EXPECT_TRUE(source().ignoreListenerVolume);
  const auto* voice = sim().audio().voicePlaying(manager().recorder()->clip());
  ASSERT_NE(voice, nullptr);
  EXPECT_FLOAT_EQ(voice->loudness(), 1.0f);
}

TEST_F(RecordingManager, StartingDuringACaptureReplacesTheClipWithoutAFinishedEvent) {
  std::vector<AudioClipPtr> finished;
  MicrophoneRecorder::events().finished.connect(manager(), [&](const AudioClipPtr& clip) { finished.push_back(clip); });

  manager().startRecording(10);
  const AudioClipPtr first = manager().recorder()->clip();
  sim().advance(1.0);
  manager().startRecording(5);
  EXPECT_NE(manager().recorder()->clip(), first);
  EXPECT_EQ(manager().recorder()->clip()->frames(), 5u * 44100);
  EXPECT_EQ(sim().microphone().calls,
            (std::vector<std::string>{"start:10:4400", "end", "start:10:44100", "start:5:44100"}))
      << "after the probe, a new capture on the same device without an end";
  EXPECT_TRUE(finished.empty());

  manager().stopRecording();
  EXPECT_EQ(finished, std::vector<AudioClipPtr>{manager().recorder()->clip()});
}

// A VR scene's manager lives beside the panel scene's: both hear every recorder, and each
// plays a finished clip only when its own autoPlay is set.
TEST_F(RecordingManager, TwoManagersBothHearEveryRecorder) {
  ASSERT_EQ(sim().runtime().loadSceneNow("RecordingOverlay"), "");
  sim().frame();
  auto& vrSource = sim().component<AudioSource>("VRController");
  const auto texts = sim().logTexts();
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "Success : True"), 1 + 2);
  EXPECT_EQ(manager().log, "\nSuccess\nSuccess");

  record(3, 1.0);
  EXPECT_TRUE(vrSource.isPlaying());
  EXPECT_EQ(vrSource.clip, manager().recorder()->clip());
  EXPECT_FALSE(source().isPlaying());

  // A manager that has gone hears nothing more.
  sim().runtime().unloadScene("RecordingOverlay");
  sim().frame();
  manager().startRecording(3);
  manager().stopRecording();
  EXPECT_EQ(manager().log, "\nSuccess\nSuccess");
}

// A stop before any capture finishes with no clip: an autoPlay manager keeps what its audio
// source holds (in the panel scene, a clip the user is listening to).
TEST_F(RecordingManager, AStopBeforeAnyCaptureLeavesTheSourcesClip) {
  ASSERT_EQ(sim().runtime().loadSceneNow("RecordingOverlay"), "");
  sim().frame();
  auto& vrSource = sim().component<AudioSource>("VRController");
  const auto held = std::make_shared<AudioClip>(test::toneClip(1.0));
  vrSource.clip = held;
  manager().stopRecording();
  EXPECT_EQ(vrSource.clip, held);
  manager().listenRecording();
  EXPECT_FALSE(source().isPlaying());
}

TEST_F(RecordingManager, SavingTwiceLeavesTheSecondRecording) {
  record(1, 1.0);
  ASSERT_TRUE(save(0).ok());
  record(2, 2.0);
  ASSERT_TRUE(save(0).ok());

  const auto saved = app.saved(0);
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->frames(), 2u * 44100);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(sim().dataDir()), {}), 1)
      << "only presentation0.mp3, no temporary file";
}

// Nothing recorded yet, or a file that cannot be written: an error is logged and the
// recording saved before stays whole.
TEST_F(RecordingManager, LeavesThePreviousFileWhenItCannotSave) {
  const std::string previous = "an earlier recording";
  std::ofstream(app.file(0)) << previous;
  EXPECT_FALSE(save(0).ok());
  EXPECT_EQ(fileBytes(0), std::vector<std::uint8_t>(previous.begin(), previous.end()));
  ASSERT_FALSE(sim().log().empty());
  EXPECT_EQ(sim().log().back().level, LogLevel::Error);
  EXPECT_NE(sim().log().back().text.find("presentation0.mp3"), std::string::npos);

  manager().startRecording(1);
  std::filesystem::create_directory(app.file(0).string() + ".tmp");  // blocks the write
  EXPECT_FALSE(save(0).ok());
  EXPECT_EQ(fileBytes(0), std::vector<std::uint8_t>(previous.begin(), previous.end()));
  EXPECT_EQ(sim().log().back().level, LogLevel::Error);
}

// The recording is encoded but the disk is full: the file saved before stays whole, no
// temporary file is left and the error says which recording was lost and why.
TEST_F(RecordingManager, OnAFullDiskThePreviousRecordingStaysAndTheErrorSaysWhy) {
  record(1, 1.0);
  ASSERT_TRUE(save(0).ok());
  const auto previous = fileBytes(0);
  ASSERT_FALSE(previous.empty());

  record(2, 2.0);
  {
    test::FullDisk full;
    const Result<SavedRecording> saved = save(0);
    ASSERT_FALSE(saved.ok());
    EXPECT_NE(saved.error().message.find("File too large"), std::string::npos) << saved.error().message;
  }
  EXPECT_EQ(fileBytes(0), previous);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(sim().dataDir()), {}), 1) << "no temporary file";
  ASSERT_FALSE(sim().log().empty());
  EXPECT_EQ(sim().log().back().level, LogLevel::Error);
  const std::string& error = sim().log().back().text;
  EXPECT_NE(error.find("The recording could not be saved as presentation0.mp3"), std::string::npos) << error;
  EXPECT_NE(error.find("File too large"), std::string::npos) << error;
}

TEST_F(RecordingManager, KeysRecordStopListenAndSaveAsSessionZero) {
  sim().pressKey('R');
  sim().frame();
  EXPECT_TRUE(manager().recorder()->recording());
  EXPECT_EQ(manager().recorder()->clip()->frames(), 10u * 44100);
  sim().advance(1.0);
  sim().pressKey('S');
  sim().pressKey('P');
  sim().pressKey('U');
  sim().frame();  // all three in one frame, in that order
  sim().frame();  // the save written
  EXPECT_FALSE(manager().recorder()->recording());
  EXPECT_TRUE(sim().logged("STOP RECORDING"));
  EXPECT_FALSE(source().isPlaying()) << "the save stops what listening started";
  const auto saved = app.saved(0);
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->frames(), 10u * 44100);
  EXPECT_GT(level(*saved, 0.2, 0.9), 0.3);
}

TEST_F(RecordingManager, LogsEachStepAfterTheRecorderHasActed) {
  std::vector<std::string> seen;
  MicrophoneRecorder::events().finished.connect(manager(), [&](const AudioClipPtr&) { seen.push_back("finished"); });
  const int sink = log::addSink([&](LogLevel, std::string_view line) { seen.emplace_back(line); });
  manager().startRecording(2);
  manager().stopRecording();
  log::removeSink(sink);
  EXPECT_EQ(seen, (std::vector<std::string>{"START RECORDING", "finished", "STOP RECORDING"}));
}

// ---- legacy upload --------------------------------------------------------------------

class LegacyUpload : public RecordingManager {
 protected:
  const std::string url = "http://legacy.test/uploadRecording.php";
  void saveSession(int session) {
    record(1, 1.0);
    ASSERT_TRUE(save(session).ok());
  }
  // The file is read, kept and its body made off the frame: frames until the upload's step is
  // over.
  void upload(int session) {
    const std::size_t before = sim().runtime().scheduler().liveCount();
    manager().uploadRecording(session);
    for (int frames = 0; frames < 30 && sim().runtime().scheduler().liveCount() > before; ++frames)
      sim().frame();
    EXPECT_EQ(sim().runtime().scheduler().liveCount(), before) << "the upload did not end";
  }
};

TEST_F(LegacyUpload, SendsTheSessionsFileWithTheUserId) {
  saveSession(2);
  sim().http().reply(url, SimReply::ok("stored"));
  upload(2);

  const auto sent = sim().http().requestsTo(url);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].request.method, "POST");
  ASSERT_TRUE(sent[0].request.file);
  EXPECT_EQ(sent[0].request.file->field, "file");
  EXPECT_EQ(sent[0].request.file->fileName, "presentation2.mp3");
  EXPECT_EQ(sent[0].request.file->bytes, fileBytes(2));
  EXPECT_EQ(sent[0].field("userId"), "5f2b9c0d41a7e");
  EXPECT_TRUE(sim().logged("Form upload complete! stored"));
}

// Only a reply that never came is a failure; an error status is logged like a success.
TEST_F(LegacyUpload, LogsTheReplyWhateverItsStatusAndTheErrorWhenNoneCame) {
  saveSession(0);
  const struct {
    SimReply reply;
    std::string logged;
  } cases[] = {
      {SimReply::withStatus(500, "server trouble"), "Form upload complete! server trouble"},
      {SimReply::connectionFailure("Connection refused"), "Connection refused"},
  };
  for (const auto& c : cases) {
    sim().http().replyOnce(url, c.reply);
    upload(0);
    EXPECT_TRUE(sim().logContains(c.logged)) << c.logged;
  }
  EXPECT_FALSE(sim().logContains("Form upload complete! Connection refused"));
}

// What did not arrive is kept for a later sign-in to send, whatever the status said. The same
// recording sent again is the same upload: kept once, and gone once it has arrived.
TEST_F(LegacyUpload, AnUploadThatDidNotArriveIsKeptWithItsForm) {
  saveSession(2);
  app.services->prefs.setString(prefs::userid, "u9");
  const std::filesystem::path folder = app.services->core.outbox().folder();
  for (SimReply reply : {SimReply::connectionFailure("Connection refused"),
                         SimReply::withStatus(500, "server trouble")}) {
    sim().http().replyOnce(url, reply);
    upload(2);
    auto entries = outboxEntries(folder);
    ASSERT_EQ(entries.size(), 1u);
    const OutboxEntry& entry = entries[0];
    EXPECT_EQ(entry.form.base, UploadBase::legacy);
    EXPECT_EQ(entry.form.path, "uploadRecording.php");
    ASSERT_EQ(entry.form.fields.size(), 2u);
    EXPECT_EQ(entry.form.fields[0], (FormField{"userId", "5f2b9c0d41a7e"}));
    EXPECT_EQ(entry.form.fields[1].name, "uploadid");
    EXPECT_EQ(entry.form.file.field, "file");
    EXPECT_EQ(entry.form.file.fileName, "presentation2.mp3");
    EXPECT_EQ(entry.userid, "u9");
    EXPECT_EQ(outboxRecording(folder, entry), fileBytes(2));
  }
  sim().http().replyOnce(url, SimReply::ok("stored"));
  upload(2);
  EXPECT_TRUE(outboxEntries(folder).empty());
  auto sent = sim().http().requestsTo(url);
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].field("uploadid"), sent[2].field("uploadid"));
}

TEST_F(LegacyUpload, SendsNothingWithoutARecordingFile) {
  upload(1);
  EXPECT_TRUE(sim().http().requests().empty());
  EXPECT_TRUE(sim().logContains("presentation1.mp3"));
}

}  // namespace
}  // namespace rehearse
