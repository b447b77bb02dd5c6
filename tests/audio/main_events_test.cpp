// The legacy timed practice scene from the app's assets, driven as a user would.
#include "audio/main_events.h"

#include <gtest/gtest.h>

#include <functional>

#include "audio/sound_recording_manager.h"
#include "audio_fixtures.h"
#include "engine/audio_source.h"
#include "engine/nodes3d.h"
#include "engine/ui.h"
#include "engine/video_player.h"
#include "recording_harness.h"
#include "runtime/sim/sim_camera.h"

namespace rehearse {
namespace {

const std::string timingUrl = "http://legacy.test/practiceScene.php";
// Pause points on the track's own clock: the track stands still while a segment records.
const std::string threeSegments = R"({"scene": "legacy", "voiceTrack": "ignored.mp3", "timeCode": [
  {"pauseAt": 1.0, "duration": 2}, {"pauseAt": 2.0, "duration": 7.5}, {"pauseAt": 3.0, "duration": 1}]})";

// The scene opened over a scripted timing reply, with a voice track of silence as the
// scene's clip.
struct PracticeScene {
  explicit PracticeScene(SimReply timing) {
    // The microphone, the timing reply and the clip are all set up before load(), so the scene
    // finds them from its first moment.
    sim().microphone().source = test::toneClip(60.0).samples;
    sim().http().reply(timingUrl, std::move(timing));
    track->samples.assign(60 * 44100, 0.0f);
    sim().resources().clips[voiceClip] = track;
    // An empty string means the scene loaded. A constructor cannot hold a fatal ASSERT, so a
    // failed load is reported and the body goes on.
    EXPECT_EQ(sim().load("LegacyPracticeScene"), "");
    sim().frame();
  }

  SimHarness& sim() { return app.sim; }
  MainEvents& events() { return sim().component<MainEvents>("EventSystem"); }
  SoundRecordingManager& manager() { return sim().component<SoundRecordingManager>("EventSystem"); }
  AudioSource& voiceTrack() { return sim().component<AudioSource>("VoiceTrack"); }

  // Frames at 60 per second until the condition holds; the time it first held.
  double runUntil(const std::function<bool()>& condition, double limit = 30) {
    // The limit counts simulated seconds from this call, not real time.
    const double end = sim().runtime().time() + limit;
    // The condition is tested before any frame runs, so one that already holds returns the current
    // time without moving the scene.
    while (!condition()) {
      if (sim().runtime().time() > end) {
        // Leaving the loop here turns a condition that never comes true into a failed test instead
        // of a hang; the time returned is then past the limit.
        ADD_FAILURE() << "condition not reached";
        break;
      }
      sim().frame();
    }
    return sim().runtime().time();
  }

  const std::string voiceClip = "audio/legacyVoice";
  // Shared with the simulated resources, so a test can recognise the scene's clip by its pointer.
  AudioClipPtr track = std::make_shared<AudioClip>();
  test::RecordingHarness app;
  // Initialised through sim(), which reaches into app, so it has to stay declared after app.
  SimCameras& cameras = sim().cameras();
};

// googletest builds a new fixture for each test, so each one starts from a freshly loaded scene
// with the three segments above. Tests that need another reply build a PracticeScene themselves.
class LegacyPractice : public testing::Test, public PracticeScene {
 protected:
  LegacyPractice() : PracticeScene(SimReply::ok(threeSegments)) {}
};

TEST_F(LegacyPractice, TheVoiceTrackIsTheClipTheSceneNames) {
  EXPECT_EQ(voiceTrack().clip, track);
  sim().tap("Canvas/startPracticeButton");
  EXPECT_NE(sim().audio().voicePlaying(track), nullptr);
}

// Like a missing picture: the path is logged, the scene runs, and the track has nothing to play.
TEST(LegacyPracticeWithoutItsVoiceTrack, LogsThePathAndPlaysNothing) {
  test::RecordingHarness app;
  // Has to come before load(): the message is expected right after loading, before a frame has
  // run.
  app.sim.resources().missing.insert("audio/legacyVoice");
  ASSERT_EQ(app.sim.load("LegacyPracticeScene"), "");
  EXPECT_TRUE(app.sim.logged("missing audio clip audio/legacyVoice"));
  auto& track = app.sim.component<AudioSource>("VoiceTrack");
  EXPECT_EQ(track.clip, nullptr);
  app.sim.frame();
  app.sim.tap("Canvas/startPracticeButton");
  EXPECT_FALSE(track.isPlaying());
}

TEST_F(LegacyPractice, ThreeSegmentsAreSavedInOrderAndTheTrackStopsAfterTheLast) {
  sim().tap("Canvas/startPracticeButton");
  EXPECT_FALSE(sim().isOpen("Canvas/startPracticeButton"));
  EXPECT_TRUE(voiceTrack().isPlaying());

  std::vector<int> written;
  runUntil([&] {
    // A session is noted on the first check that finds its file, so the vector keeps the order of
    // saving. Files that turned up within the same frame would be listed by number.
    for (int session = 0; session < 3; ++session)
      if (std::find(written.begin(), written.end(), session) == written.end() &&
          std::filesystem::exists(app.file(session)))
        written.push_back(session);
    return written.size() == 3;
  });
  EXPECT_EQ(written, (std::vector<int>{0, 1, 2}));
  EXPECT_FALSE(voiceTrack().isPlaying());
  // Each segment resumed the paused stream instead of opening the output again.
  const auto& voices = sim().audio().voices;
  auto trackVoice = std::find_if(voices.begin(), voices.end(), [&](auto* v) { return v->clip() == track; });
  ASSERT_NE(trackVoice, voices.end());
  EXPECT_EQ((*trackVoice)->plays, 1);
  // After the last segment the scene is ready for another run, with the button back and the
  // session number at 0 again.
  EXPECT_TRUE(sim().isOpen("Canvas/startPracticeButton"));
  EXPECT_EQ(events().currentVoiceSession, 0);

  // Whole seconds only: the 7.5 in the list is saved as 7, which is 308,700 frames at 44100 Hz.
  const int seconds[] = {2, 7, 1};
  for (int session = 0; session < 3; ++session) {
    const auto saved = app.saved(session);
    ASSERT_TRUE(saved) << session;
    EXPECT_EQ(saved->frames(), std::size_t(seconds[session]) * 44100) << session;
    // The microphone plays a tone of amplitude 0.5, so a level above 0.3 tells it from silence. A
    // tenth of a second is left out at both ends.
    EXPECT_GT(test::level(*saved, 0.1, seconds[session] - 0.1), 0.3) << "the answer was recorded";
  }
}

TEST_F(LegacyPractice, ASegmentOfSevenAndAHalfSecondsRecordsSevenStartingAfterItsPausePoint) {
  sim().tap("Canvas/startPracticeButton");
  // Session 1 is the second entry of the list: pause at 2.0, duration 7.5.
  runUntil([&] { return events().currentVoiceSession == 1; });
  // The track is running again after the first segment, so the next time it stands still is the
  // pause at 2.0.
  const double paused = runUntil([&] { return !voiceTrack().isPlaying(); });
  EXPECT_NEAR(voiceTrack().time(), 2.0, 1.0 / 60);
  // Earlier captures are already counted, so the test waits for the number to rise rather than for
  // a fixed value.
  const int startsBefore = sim().microphone().starts;

  const double captured = runUntil([&] { return sim().microphone().starts > startsBefore; });
  // The capture begins 0.2 seconds after the pause. Time moves in whole frames, so it may be seen
  // up to one frame late.
  EXPECT_NEAR(captured - paused, 0.2, 1.0 / 60 + 1e-9);
  EXPECT_EQ(manager().recorder()->clip()->frames(), 7u * 44100);

  // The timer began at 0.01 in the pausing frame and ends the segment when it reaches 7.5.
  const double ended = runUntil([&] { return events().currentVoiceSession == 2; });
  EXPECT_NEAR(ended - paused, 7.49, 1.0 / 60 + 1e-6);
  EXPECT_TRUE(voiceTrack().isPlaying()) << "the track goes on from where it paused";
  // Two frames of tolerance: the pause may fall up to a frame after 2.0, and the track may have
  // moved on by another since.
  EXPECT_NEAR(voiceTrack().time(), 2.0, 2.0 / 60);
}

TEST_F(LegacyPractice, TheIndicatorShowsInTheFirstHalfOfEachSecondOfTheTimer) {
  sim().tap("Canvas/startPracticeButton");
  // The second segment is used because its 7.5 seconds reach the last moment, 5.2; the others last
  // 2 and 1.
  runUntil([&] { return events().currentVoiceSession == 1; });
  const struct {
    float timer;
    bool shown;
  } moments[] = {{0.3f, true}, {0.7f, false}, {1.3f, true}, {1.7f, false}, {5.2f, true}};
  // The timers rise, so one segment serves them all. A check can land about 0.017 late, as 0.317
  // for 0.3, which is still in the same half second.
  for (const auto& m : moments) {
    runUntil([&] { return events().recordTimeCount >= m.timer; });
    EXPECT_EQ(sim().isOpen("Canvas/recordingIndicator"), m.shown) << "timer " << events().recordTimeCount;
  }
  runUntil([&] { return events().currentVoiceSession == 2; });
  EXPECT_FALSE(sim().isOpen("Canvas/recordingIndicator")) << "hidden when the segment ends";
}

TEST_F(LegacyPractice, TheCameraSurfaceShowsWhileTheUserLooksDown) {
  // Fatal, because the lines below index the first camera.
  ASSERT_EQ(cameras.opened().size(), 1u);
  EXPECT_TRUE(cameras.opened()[0]->isPlaying());
  EXPECT_EQ(sim().component<RawImage>("Canvas/phoneCameraScreen").texture, cameras.opened()[0]->texture());

  auto& camera = sim().component<Transform>("Player/Main Camera");
  // The surface shows from 45 degrees, that value included. An angle of 300 is the same turn as
  // -60, so the user is looking up and it stays hidden.
  const struct {
    float tilt;
    bool shown;
  } views[] = {{60, true}, {0, false}, {45, true}, {90, true}, {44.9f, false}, {300, false}};
  for (const auto& v : views) {
    camera.localEulerAngles.x = v.tilt;
    sim().frame();
    EXPECT_EQ(sim().isOpen("Canvas/phoneCameraScreen"), v.shown) << "tilt " << v.tilt;
  }
}

TEST_F(LegacyPractice, StartAndStopSetTheSkyExposureAndKeyAStarts) {
  auto& sky = sim().component<Skybox>("EventSystem");
  sim().pressKey('A');
  // The key press is acted on when a frame runs, so the checks have to wait for one.
  sim().frame();
  EXPECT_TRUE(voiceTrack().isPlaying());
  EXPECT_FLOAT_EQ(sky.getFloat("_Exposure"), 1.0f);
  EXPECT_FALSE(sim().isOpen("Canvas/startPracticeButton"));

  sim().tap("Canvas/stopPracticeButton");
  EXPECT_FALSE(voiceTrack().isPlaying());
  EXPECT_FLOAT_EQ(sky.getFloat("_Exposure"), 0.2f);
}

// Stopping mid-segment stops the track and the timer only: the capture runs on, nothing is
// saved and the segment number stays.
TEST_F(LegacyPractice, StoppingDuringASegmentLeavesTheCaptureAlone) {
  sim().tap("Canvas/startPracticeButton");
  // Waits for the recorder rather than for the paused track, since the capture starts a little
  // after the pause; the stop then falls inside a running capture.
  runUntil([&] { return manager().recorder()->recording(); });
  sim().tap("Canvas/stopPracticeButton");
  // Longer than the segment's 2 seconds, so a timer still running would have ended it and saved a
  // file.
  sim().advance(5.0);
  EXPECT_EQ(events().recordTimeCount, 0.0f);
  EXPECT_TRUE(manager().recorder()->recording());
  EXPECT_FALSE(std::filesystem::exists(app.file(0)));
  EXPECT_EQ(events().currentVoiceSession, 0);
}

TEST_F(LegacyPractice, ToggleRewindsAPlayingVideoAndPlaysAStoppedOne) {
  auto& video = sim().component<VideoPlayer>("VideoPlayer");
  sim().tap("Canvas/buttonToggleVideo");
  EXPECT_TRUE(video.isPlaying());
  sim().advance(1.0);
  EXPECT_GT(video.time(), 0.5);
  // While the video plays, the toggle stops it and puts it back to exactly 0, so the next tap
  // starts from the beginning.
  sim().tap("Canvas/buttonToggleVideo");
  EXPECT_FALSE(video.isPlaying());
  EXPECT_EQ(video.time(), 0.0);
  sim().tap("Canvas/buttonToggleVideo");
  EXPECT_TRUE(video.isPlaying());
  EXPECT_EQ(video.time(), 0.0);

  sim().tap("Canvas/buttonStopVideo");
  EXPECT_FALSE(video.isPlaying());
  sim().tap("Canvas/buttonPlayVideo");
  EXPECT_TRUE(video.isPlaying());
}

TEST_F(LegacyPractice, LogsTheTimingListItReceived) {
  sim().frame();  // the reply arrives
  EXPECT_TRUE(sim().logged(threeSegments));
  EXPECT_EQ(events().timeCodeJson.count(), 3u);
  // The keys stand in the other order than in the reply, so this text can only come from the
  // parsed list written out again, not from the raw reply logged above.
  EXPECT_TRUE(sim().logContains(R"("timeCode":[{"duration":2,"pauseAt":1.0})"));
}

// Without a usable timing list there is no pause point: the track plays through.
TEST(LegacyPracticeWithoutTimings, PlaysTheTrackThrough) {
  const struct {
    const char* what;
    SimReply reply;
    // Empty where no particular message is checked. In the last case the list itself is valid and
    // 9 MB of spaces follow it, so pausing would show that an oversized reply had been used.
    std::string logged;
  } cases[] = {
      {"error status", SimReply::withStatus(500, "down for maintenance"), ""},
      {"no reply", SimReply::connectionFailure("Host unreachable"), "Host unreachable"},
      {"no timeCode", SimReply::ok(R"({"scene": "legacy"})"), R"({"scene": "legacy"})"},
      {"not JSON", SimReply::ok("<html>moved</html>"), "<html>moved</html>"},
      {"past the document limit", SimReply::ok(threeSegments + std::string(9 << 20, ' ')),
       "The reply from " + timingUrl + " is larger than the 8 MB allowed; the transfer was stopped"},
  };
  for (const auto& c : cases) {
    PracticeScene s(c.reply);
    s.sim().tap("Canvas/startPracticeButton");
    // Five seconds go past all the pause points of the valid list, at 1, 2 and 3, so a track
    // standing at 5.0 never paused.
    s.sim().advance(5.0);
    EXPECT_TRUE(s.voiceTrack().isPlaying()) << c.what;
    EXPECT_NEAR(s.voiceTrack().time(), 5.0, 0.05) << c.what;
    EXPECT_FALSE(s.sim().logged("Start Record")) << c.what;
    if (!c.logged.empty()) {
      EXPECT_TRUE(s.sim().logContains(c.logged)) << c.what;
    }
  }
}

// A duration the practice cannot record is refused at its pause point: the track plays on to
// the next segment, which is recorded as usual, and nothing is saved under the refused number.
TEST(LegacyPracticeDurations, OnlyOneSecondToAnHourIsRecorded) {
  const struct {
    const char* duration;  // as the reply writes it; null leaves the key out
    // From 1 to 3600 a duration is accepted and its fraction dropped, so 2.5 asks the microphone
    // for 2. A number in quotes, a null and an absent key are refused like those out of range.
    int captureSeconds;    // 0: refused
  } cases[] = {
      {R"("5")", 0}, {nullptr, 0}, {"-1", 0}, {"0", 0},   {"0.5", 0},     {"1e12", 0},
      {"3601", 0},   {"null", 0},  {"1", 1},  {"2.5", 2}, {"3600", 3600},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.duration ? c.duration : "no duration");
    const std::string first = c.duration
                                  ? std::string(R"({"pauseAt": 1, "duration": )") + c.duration + "}"
                                  : std::string(R"({"pauseAt": 1})");
    // The second segment is always valid, which shows that a refusal does not hold up what
    // follows.
    PracticeScene s(
        SimReply::ok(R"({"timeCode": [)" + first + R"(, {"pauseAt": 2, "duration": 1}]})"));
    // An hour's clip is not made: the capture is asked for and refused by the device.
    s.sim().microphone().opens = c.captureSeconds < 60;
    s.sim().tap("Canvas/startPracticeButton");
    // Between the two pause points: the first at 1 has been handled and its capture, 0.2 seconds
    // later, asked for, while the one at 2 is still ahead.
    s.runUntil([&] { return s.sim().runtime().time() > 1.5; });
    const auto& calls = s.sim().microphone().calls;
    if (c.captureSeconds == 0) {
      const auto& log = s.sim().log();
      const auto refusal = std::find_if(log.begin(), log.end(), [](const LogLine& line) {
        return line.text.starts_with("Segment 0 of the timing list is skipped");
      });
      ASSERT_NE(refusal, log.end());
      EXPECT_EQ(refusal->level, LogLevel::Error);
      EXPECT_TRUE(s.voiceTrack().isPlaying()) << "the track goes on";
      // A refused segment still uses up its number, so the next is saved as file 1 and file 0
      // never appears.
      EXPECT_EQ(s.events().currentVoiceSession, 1);
      s.runUntil([&] { return std::filesystem::exists(s.app.file(1)); });
      EXPECT_FALSE(std::filesystem::exists(s.app.file(0)));
      EXPECT_EQ(std::count(calls.begin(), calls.end(), "start:1:44100"), 1)
          << "only the next segment's";
    } else {
      EXPECT_FALSE(s.sim().logContains("is skipped"));
      EXPECT_FALSE(s.voiceTrack().isPlaying()) << "paused for the answer";
      // Calls are noted as start:seconds:rate, so a duration of 2.5 gives start:2:44100.
      EXPECT_EQ(calls.back(), "start:" + std::to_string(c.captureSeconds) + ":44100");
    }
  }
}

TEST(LegacyPracticeDurations, ARefusedLastSegmentEndsThePractice) {
  PracticeScene s(SimReply::ok(R"({"timeCode": [{"pauseAt": 1, "duration": "long"}]})"));
  s.sim().tap("Canvas/startPracticeButton");
  s.sim().advance(1.5);
  // Here the track is stopped, not paused for an answer: the start button is back and the session
  // number is 0.
  EXPECT_FALSE(s.voiceTrack().isPlaying());
  EXPECT_TRUE(s.sim().isOpen("Canvas/startPracticeButton"));
  EXPECT_EQ(s.events().currentVoiceSession, 0);
  EXPECT_EQ(s.events().recordTimeCount, 0.0f);
  EXPECT_TRUE(
      s.sim().logContains("Segment 0 of the timing list is skipped: its duration (\"long\")"));
  // Comparing the whole list shows that the refused segment never reached the microphone.
  EXPECT_EQ(s.sim().microphone().calls, (std::vector<std::string>{"start:10:4400", "end"}))
      << "only the probe";
  EXPECT_FALSE(std::filesystem::exists(s.app.file(0)));
}

}  // namespace
}  // namespace rehearse
