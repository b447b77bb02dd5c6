// Components that ask for the same model share one loaded recogniser, one stream at a time.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "runtime/sim/sim_speech_recognizer.h"
#include "speech/shared_recognizers.h"

namespace rehearse::test {
namespace {

const SpeechModel english{"model/en-us", "model/en-us.lm.bin", "model/cmudict-en-us.dict"};
// Differs from english in all three paths, so the tests show that wholly different models are kept
// apart, not which path decides it.
const SpeechModel other{"model/fr", "model/fr.lm.bin", "model/fr.dict"};

// A stream of `samples` copies of `value`, started and ended.
std::vector<RecognizerEvent> transcribe(SpeechRecognizer& r, std::int16_t value,
                                        std::size_t samples = 100) {
  // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value;
  // after a failed start the feed still runs.
  EXPECT_EQ(r.startStream(16000), std::nullopt);
  std::vector<std::int16_t> audio(samples, value);
  auto events = r.feed(audio);
  // What the end of the stream brings out is added after the events of the feed, so the list keeps
  // the order in which they were reported.
  for (auto& e : r.endStream()) events.push_back(std::move(e));
  return events;
}

using Recognizer = std::unique_ptr<SpeechRecognizer>;

TEST(SharedRecognizers, OneModelIsLoadedOnceForStreamsThatDoNotOverlap) {
  struct Case {
    const char* what;
    std::function<void(Recognizer& a, Recognizer& b, SimSpeechRecognizerFactory& sim)> run;
    // How often the underlying factory must have loaded a model by the end of the case, over both
    // recognisers.
    std::size_t loads;
  };
  // An ASSERT inside one of these functions leaves only that function; the loop below still checks
  // the load count and goes on to the next case.
  const Case cases[] = {
      {"one after the other",
       [](Recognizer& a, Recognizer& b, SimSpeechRecognizerFactory&) {
         ASSERT_EQ(a->load(english), std::nullopt);
         transcribe(*a, 1);
         ASSERT_EQ(b->load(english), std::nullopt);
         transcribe(*b, 2);
         transcribe(*a, 3);
       },
       1},
      {"at the same time, each its own",
       [](Recognizer& a, Recognizer& b, SimSpeechRecognizerFactory& sim) {
         ASSERT_EQ(a->load(english), std::nullopt);
         ASSERT_EQ(a->startStream(16000), std::nullopt);
         a->feed(std::vector<std::int16_t>(10, 1));
         // The stream of a is still open here, so b cannot borrow its recogniser and a second load
         // is due. The sample values 1 and 2 tell the streams apart: a feeds 10 + 10 ones, and its
         // stream must hold those 20 and no twos.
         ASSERT_EQ(b->load(english), std::nullopt);
         transcribe(*b, 2);
         a->feed(std::vector<std::int16_t>(10, 1));
         a->endStream();
         auto streams = sim.streams();
         ASSERT_EQ(streams.size(), 2u);
         EXPECT_EQ(streams[0].samples, std::vector<std::int16_t>(20, 1)) << "nothing of b's";
         EXPECT_TRUE(streams[0].ended);
       },
       2},
      {"another model",
       [](Recognizer& a, Recognizer& b, SimSpeechRecognizerFactory&) {
         ASSERT_EQ(a->load(english), std::nullopt);
         transcribe(*a, 1);
         ASSERT_EQ(b->load(other), std::nullopt);
         transcribe(*b, 2);
       },
       2},
      {"a stream never ended is let go with its recogniser",
       [](Recognizer& a, Recognizer& b, SimSpeechRecognizerFactory&) {
         ASSERT_EQ(a->load(english), std::nullopt);
         ASSERT_EQ(a->startStream(16000), std::nullopt);
         // Destroying a in mid-stream has to free the loaded recogniser; if it stayed taken, b
         // would need a second load.
         a.reset();
         ASSERT_EQ(b->load(english), std::nullopt);
         transcribe(*b, 2);
       },
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Made anew for each case so that loads count from zero. Locals are destroyed in reverse
    // order, so a and b go before shared, and shared before sim.
    SimSpeechRecognizerFactory sim;
    SharedSpeechRecognizers shared(sim);
    Recognizer a = shared.create();
    Recognizer b = shared.create();
    c.run(a, b, sim);
    EXPECT_EQ(sim.loads().size(), c.loads);
  }
}

// A model that did not load is not kept: the next stream tries again and says why it failed.
TEST(SharedRecognizers, AFailedLoadIsReportedAndTriedAgain) {
  SimSpeechRecognizerFactory sim;
  SharedSpeechRecognizers shared(sim);
  sim.failLoad("no such model");
  Recognizer a = shared.create();
  EXPECT_EQ(a->load(english), "no such model");
  EXPECT_EQ(a->startStream(16000), "no such model");
  sim.failLoad(std::nullopt);
  // No new load call is needed: the recogniser still knows the model it was asked for, and
  // starting a stream tries it again.
  EXPECT_EQ(a->startStream(16000), std::nullopt);
  // Failed attempts count too: the load, the first start and the second start make three.
  EXPECT_EQ(sim.loads().size(), 3u);
}

// The sharing passes the recogniser's events through untouched.
TEST(SharedRecognizers, AStreamReportsWhatItsRecogniserHeard) {
  SimSpeechRecognizerFactory sim;
  // The 100 samples at 16000 Hz last 6.25 ms, so the cue at 1 ms falls inside the feed, while the
  // one at 99 s comes out only when the stream ends.
  sim.resultAt(0.001, "hello");
  sim.resultAt(99, "world");
  SharedSpeechRecognizers shared(sim);
  Recognizer a = shared.create();
  ASSERT_EQ(a->load(english), std::nullopt);
  auto events = transcribe(*a, 1);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(std::get<SpeechResult>(events[0]).text, "hello");
  EXPECT_EQ(std::get<SpeechResult>(events[1]).text, "world");
  EXPECT_EQ(shared.thread(), sim.thread());
}

}  // namespace
}  // namespace rehearse::test
