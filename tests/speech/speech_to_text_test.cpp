// The speech-to-text component on the scripted recogniser: what it hands the recogniser,
// which events it raises when, and how it behaves when started again, destroyed, given
// nothing or given something it cannot use.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <thread>

#include "speech_fixture.h"

namespace rehearse::test {
namespace {

// Takes its time over every call, so that the component is certainly mid-way.
class SlowRecognizers : public SpeechRecognizerFactory {
 public:
  explicit SlowRecognizers(SimSpeechRecognizerFactory& inner) : inner_(inner) {}
  std::unique_ptr<SpeechRecognizer> create() override { return std::make_unique<Slow>(inner_.create()); }

 private:
  struct Slow : SpeechRecognizer {
    explicit Slow(std::unique_ptr<SpeechRecognizer> inner) : inner(std::move(inner)) {}
    RecognizerFailure load(const SpeechModel& m) override { return inner->load(m); }
    RecognizerFailure startStream(int rate) override { return inner->startStream(rate); }
    std::vector<RecognizerEvent> feed(std::span<const std::int16_t> samples) override {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      return inner->feed(samples);
    }
    std::vector<RecognizerEvent> endStream() override { return inner->endStream(); }
    std::unique_ptr<SpeechRecognizer> inner;
  };
  SimSpeechRecognizerFactory& inner_;
};

TEST_F(SpeechTest, RaisesPartialsAndResultsInOrderThenFinishes) {
  recognizers.partialAt(0.5, "hel");
  recognizers.resultAt(1.0, "hello", {{"hello", 0.2, 0.9}});
  recognizers.partialAt(1.5, "wor");
  recognizers.resultAt(9.0, "world", {{"world", 1.4, 2.1}});  // after the clip: at its end
  load();
  source().clip = toneClip(3.0);
  std::vector<std::string> seenInCode;
  speech().result.connect(speech(), [&](const SpeechResult& r) { seenInCode.push_back(r.text); });

  speech().startRecognition();
  runToEnd();

  EXPECT_EQ(events(), (std::vector<std::string>{"partial:hel", "result:hello", "partial:wor",
                                                "result:world", "finished"}));
  EXPECT_EQ(seenInCode, (std::vector<std::string>{"hello", "world"}));
  ASSERT_EQ(speech().results().size(), 2u);
  EXPECT_EQ(speech().results()[1].words, (std::vector<WordTiming>{{"world", 1.4, 2.1}}));
}

TEST_F(SpeechTest, FeedsTheClipFromItsBeginningAsMono16BitAtItsRate) {
  load();
  auto clip = std::make_shared<AudioClip>();
  clip->channels = 2;
  clip->frequency = 22050;
  // Left and right are averaged, then scaled by 32767; what overshoots is held in range.
  clip->samples = {0.5f, -0.25f, 1.0f, 1.0f, -1.0f, -1.0f, 1.5f, 1.5f, -1.5f, -1.5f, 0.0f, 0.0f};
  source().clip = clip;

  speech().startRecognition();
  runToEnd();

  auto streams = recognizers.streams();
  ASSERT_EQ(streams.size(), 1u);
  EXPECT_EQ(streams[0].sampleRate, 22050);
  EXPECT_EQ(streams[0].samples, (std::vector<std::int16_t>{4096, 32767, -32767, 32767, -32768, 0}));
  EXPECT_TRUE(streams[0].ended);
}

TEST_F(SpeechTest, HandsOverAtMostOneChunkPerFrameAndSmallCallsToTheRecognizer) {
  load();
  source().clip = toneClip(4.0);  // 176400 samples: three chunks of at most 65536
  speech().startRecognition();

  harness.frame();
  EXPECT_EQ(recognizers.streams().at(0).samples.size(), 65536u);
  harness.frame();
  EXPECT_EQ(recognizers.streams().at(0).samples.size(), 131072u);
  runToEnd();

  auto stream = recognizers.streams().at(0);
  EXPECT_EQ(stream.samples.size(), 176400u);
  EXPECT_LE(stream.largestFeed, RecognitionWorker::kFeedSamples);
  EXPECT_EQ(events(), std::vector<std::string>{"finished"});
}

TEST_F(SpeechTest, AClipOfNoLengthFinishesWithNoResults) {
  load();
  source().clip = toneClip(0.0);
  speech().startRecognition();
  runToEnd();
  EXPECT_EQ(events(), std::vector<std::string>{"finished"});
  EXPECT_TRUE(speech().results().empty());
}

TEST_F(SpeechTest, StartingAgainAbandonsTheTranscriptionInProgress) {
  recognizers.resultAt(1.0, "first");
  recognizers.resultAt(3.0, "second");
  load();
  source().clip = toneClip(4.0);
  speech().startRecognition();
  harness.frame();  // 1.5 s handed over: "first" is raised
  ASSERT_EQ(events(), std::vector<std::string>{"result:first"});

  speech().startRecognition();
  runToEnd();

  // One finished, and the second run's results from the clip's beginning.
  EXPECT_EQ(events(), (std::vector<std::string>{"result:first", "result:first", "result:second",
                                                "finished"}));
  auto streams = recognizers.streams();
  ASSERT_EQ(streams.size(), 2u);
  EXPECT_EQ(streams[1].samples.size(), 176400u);
  EXPECT_EQ(speech().results().size(), 2u);
}

TEST_F(SpeechTest, StartingAgainWithoutAClipStillAbandonsTheRunInProgress) {
  SlowRecognizers slow(recognizers);
  harness.platform().speech = &slow;
  recognizers.resultAt(4.0, "late");
  load();
  source().clip = toneClip(6.0);
  speech().startRecognition();
  for (int i = 0; i < 3; ++i) harness.frame();  // 4.5 s queued, far from decoded

  source().clip = nullptr;
  speech().startRecognition();
  for (int i = 0; i < 300; ++i) {
    harness.frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  ASSERT_EQ(events().size(), 1u) << events().back();
  EXPECT_TRUE(events()[0].starts_with("error:")) << events()[0];
}

TEST_F(SpeechTest, StartingAgainFromAHandlerDropsWhatIsLeftOfTheOldRun) {
  recognizers.resultAt(0.1, "one");
  recognizers.resultAt(0.2, "two");
  load();
  source().clip = toneClip(1.0);  // every cue falls in the first chunk
  bool restarted = false;
  speech().result.connect(speech(), [&](const SpeechResult&) {
    if (!restarted) {
      restarted = true;
      speech().startRecognition();
    }
  });
  speech().startRecognition();
  runToEnd();
  EXPECT_EQ(events(), (std::vector<std::string>{"result:one", "result:one", "result:two", "finished"}));
}

// A capture transcribed while it records, then taken over by a start for its clip, raises
// exactly what a start after the capture raises for the clip as saved, and hands the
// recogniser the same audio in one stream; nothing is raised while the capture runs. Saved
// mid-way, the part the capture had not reached is heard as the silence the file holds.
TEST_F(SpeechTest, ATakenOverCaptureRaisesWhatAStartAfterTheCaptureRaises) {
  struct Case {
    const char* name;
    double capturedSeconds;  // when the save comes
    double framesAfterSave;  // frames run before the start takes the capture over
  };
  const Case cases[] = {{"captured to the end, decoded before the start", 3.0, 40},
                        {"captured to the end, the start at once", 3.0, 0},
                        {"saved while it runs, two seconds in", 2.0, 2}};
  recognizers.partialAt(0.5, "hel");
  recognizers.resultAt(1.0, "hello", {{"hello", 0.2, 0.9}});
  recognizers.partialAt(1.5, "wor");
  recognizers.resultAt(2.5, "wide");
  recognizers.resultAt(9.0, "world");  // after the clip: at its end
  load();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto clip = toneClip(3.0);
    const auto rate = std::size_t(clip->frequency);
    std::size_t captured = 0;
    speech().transcribeWhileCapturing(clip, [&] { return captured; });
    while (captured < std::size_t(c.capturedSeconds * double(rate))) {
      captured += rate / 60;  // as the microphone writes, a frame's worth at a time
      harness.frame();
    }
    EXPECT_TRUE(events().empty());
    EXPECT_TRUE(speech().endCapture(clip));
    for (int i = 0; i < c.framesAfterSave; ++i) harness.frame();
    source().clip = clip;
    speech().startRecognition();
    runToEnd();
    const auto whileCapturing = events();
    const auto streamed = recognizers.streams().back().samples;

    // The same clip as the file holds it, transcribed after the save.
    auto saved = std::make_shared<AudioClip>(*clip);
    std::fill(saved->samples.begin() + std::ptrdiff_t(captured), saved->samples.end(), 0.0f);
    events().clear();
    source().clip = saved;
    speech().startRecognition();
    runToEnd();
    EXPECT_EQ(whileCapturing, events());
    EXPECT_EQ(streamed, recognizers.streams().back().samples);
    events().clear();
  }
}

TEST_F(SpeechTest, AStartForAnotherClipAbandonsTheCapturesTranscription) {
  recognizers.resultAt(0.5, "heard");
  load();
  auto capture = toneClip(2.0);
  speech().transcribeWhileCapturing(capture, [&] { return capture->frames(); });
  harness.frame();
  source().clip = toneClip(1.0);
  speech().startRecognition();
  runToEnd();
  EXPECT_EQ(events(), (std::vector<std::string>{"result:heard", "finished"}));
  EXPECT_EQ(speech().captureState(capture), SpeechToText::CaptureState::None);
  EXPECT_EQ(recognizers.streams().back().samples.size(), 44100u);
}

// A transcription that reports to its handlers (a recording being uploaded) is never dropped
// for a capture that starts meanwhile; that capture is transcribed after its save instead.
TEST_F(SpeechTest, ACaptureStartingDuringAReportingTranscriptionLeavesItAlone) {
  recognizers.resultAt(0.5, "upload");
  load();
  source().clip = toneClip(1.0);
  speech().startRecognition();
  auto capture = toneClip(2.0);
  speech().transcribeWhileCapturing(capture, [&] { return capture->frames(); });
  runToEnd();
  EXPECT_EQ(events(), (std::vector<std::string>{"result:upload", "finished"}));
  EXPECT_EQ(speech().captureState(capture), SpeechToText::CaptureState::None);
}

TEST_F(SpeechTest, LoadsTheSceneModelOnceForAllItsTranscriptions) {
  load();
  source().clip = toneClip(1.0);
  speech().startRecognition();
  runToEnd();
  speech().startRecognition();
  runToEnd();
  auto loads = recognizers.loads();
  ASSERT_EQ(loads.size(), 1u);
  EXPECT_EQ(loads[0].acousticModel, "model/en-us");
  EXPECT_EQ(loads[0].languageModel, "model/en-us.lm.bin");
  EXPECT_EQ(loads[0].dictionary, "model/cmudict-en-us.dict");
  EXPECT_EQ(events(), (std::vector<std::string>{"finished", "finished"}));
}

// ---- failures: an error event with a message, never finished --------------------------

struct Failure {
  const char* name;
  std::function<void(SpeechTest&, SimSpeechRecognizerFactory&, SimHarness&)> arrange;
  const char* message;
};

void PrintTo(const Failure& f, std::ostream* out) { *out << f.name; }

class SpeechFailure : public SpeechTest, public testing::WithParamInterface<Failure> {};

TEST_P(SpeechFailure, RaisesAnErrorFromTheNextFrameInsteadOfFinishing) {
  recognizers.resultAt(0.5, "heard");
  load();
  source().clip = toneClip(2.0);
  GetParam().arrange(*this, recognizers, harness);

  speech().startRecognition();
  EXPECT_TRUE(events().empty()) << "events are raised from the frame loop only";
  runToEnd();

  ASSERT_FALSE(events().empty());
  EXPECT_TRUE(events().back().starts_with("error:")) << events().back();
  EXPECT_NE(events().back().find(GetParam().message), std::string::npos) << events().back();
  EXPECT_EQ(std::count(events().begin(), events().end(), "finished"), 0);
  EXPECT_FALSE(speech().recognizing());
}

INSTANTIATE_TEST_SUITE_P(
    Speech, SpeechFailure,
    testing::Values(
        Failure{"no_clip", [](SpeechTest&, auto&, SimHarness& h) { h.component<AudioSource>("EventSystem").clip = nullptr; },
                "the audio source holds no clip"},
        Failure{"clip_without_channels",
                [](SpeechTest&, auto&, SimHarness& h) { h.component<AudioSource>("EventSystem").clip->channels = 0; },
                "cannot be read: it has 0 channels"},
        Failure{"clip_without_rate",
                [](SpeechTest&, auto&, SimHarness& h) { h.component<AudioSource>("EventSystem").clip->frequency = 0; },
                "cannot be read: its sample rate is 0 Hz"},
        Failure{"model_does_not_load",
                [](SpeechTest&, SimSpeechRecognizerFactory& r, SimHarness&) {
                  r.failLoad("speech model: language model x.lm not found");
                },
                "language model x.lm not found"},
        Failure{"decoding_fails",
                [](SpeechTest&, SimSpeechRecognizerFactory& r, SimHarness&) { r.errorAt(1.0, "decoding failed"); },
                "decoding failed"},
        Failure{"no_recogniser",
                [](SpeechTest&, auto&, SimHarness& h) { h.runtime().platform().speech = nullptr; },
                "no speech recogniser"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- on a thread of its own ------------------------------------------------------------

TEST_F(SpeechTest, OnItsOwnThreadRaisesEveryEventOnTheUiThread) {
  recognizers.useOwnThread();
  recognizers.partialAt(0.5, "hel");
  recognizers.resultAt(1.0, "hello");
  recognizers.resultAt(5.0, "world");
  load();
  source().clip = toneClip(6.0);
  std::vector<std::thread::id> threads;
  speech().partialResult.connect(speech(), [&](const std::string&) { threads.push_back(std::this_thread::get_id()); });
  speech().result.connect(speech(), [&](const SpeechResult&) { threads.push_back(std::this_thread::get_id()); });
  speech().finished.connect(speech(), [&] { threads.push_back(std::this_thread::get_id()); });

  speech().startRecognition();
  runToEnd();

  EXPECT_EQ(events(), (std::vector<std::string>{"partial:hel", "result:hello", "result:world", "finished"}));
  ASSERT_EQ(threads.size(), 4u);
  for (auto id : threads) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST_F(SpeechTest, DestroyingTheComponentWhileItDecodesStopsItAndItsEvents) {
  SlowRecognizers slow(recognizers);
  harness.platform().speech = &slow;
  recognizers.partialAt(0.0, "early");  // due with the first samples
  load();
  source().clip = toneClip(60.0);  // over a second of slow calls
  std::vector<std::string> seen;
  speech().partialResult.connect(speech(), [&](const std::string& t) { seen.push_back(t); });
  speech().startRecognition();
  // The worker thread may start late on a busy machine: destroy only once it is decoding.
  for (int i = 0; i < 5 || (recognizers.streams().empty() && i < 5000); ++i) {
    harness.frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  harness.runtime().destroy(harness.object("EventSystem"));
  harness.frame();
  ASSERT_EQ(harness.runtime().findObject("EventSystem"), nullptr);
  auto before = events();
  for (int i = 0; i < 50; ++i) harness.frame();

  EXPECT_EQ(events(), before);
  auto stream = recognizers.streams().at(0);
  EXPECT_FALSE(stream.ended);
  EXPECT_LT(stream.samples.size(), std::size_t(60 * 44100));
}

}  // namespace
}  // namespace rehearse::test
