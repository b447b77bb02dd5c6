#pragma once
// A scene with an audio source and the speech-to-text component on one object, its events
// bound to a probe on another, on the simulated runtime with the scripted recogniser.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio_source.h"
#include "runtime/sim/harness.h"
#include "runtime/sim/sim_speech_recognizer.h"
#include "speech/speech_to_text.h"

namespace rehearse::test {

// Writes down every event it is bound to, in order, as "kind:text".
class SpeechProbe : public Component {
 public:
  std::vector<std::string> events;
  void OnPartialResult(const std::string& text) { events.push_back("partial:" + text); }
  void OnResult(const std::string& text) { events.push_back("result:" + text); }
  void OnFinished() { events.push_back("finished"); }
  void OnError(const std::string& message) { events.push_back("error:" + message); }

  static void describe(ComponentTable<SpeechProbe>& t) {
    t.op("OnPartialResult", &SpeechProbe::OnPartialResult)
        .op("OnResult", &SpeechProbe::OnResult)
        .op("OnFinished", &SpeechProbe::OnFinished)
        .op("OnError", &SpeechProbe::OnError);
  }
};

// A clip of `seconds` of a quiet tone, the way a capture holds it.
inline AudioClipPtr toneClip(double seconds, int rate = 44100, int channels = 1) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = "tone";
  clip->channels = channels;
  clip->frequency = rate;
  clip->samples.resize(std::size_t(seconds * rate) * std::size_t(channels));
  for (std::size_t i = 0; i < clip->samples.size(); ++i)
    clip->samples[i] = 0.25f * float(std::sin(double(i) * 0.05));
  return clip;
}

class SpeechTest : public testing::Test {
 protected:
  SpeechTest() : harness(SPEECH_TEST_SCENES) {
    registerSpeechComponents(harness.registry());
    harness.registry().add<SpeechProbe>("SpeechProbe", &SpeechProbe::describe);
    harness.platform().speech = &recognizers;
  }

  void load() { ASSERT_EQ(harness.load("Speech"), ""); }
  SpeechToText& speech() { return harness.component<SpeechToText>("EventSystem"); }
  AudioSource& source() { return harness.component<AudioSource>("EventSystem"); }
  std::vector<std::string>& events() { return harness.component<SpeechProbe>("Listener").events; }

  // Frames until the transcription has finished or failed; a bound instead of a clock, so
  // a hang fails rather than waits.
  void runToEnd(int maxFrames = 100000) {
    for (int i = 0; i < maxFrames && speech().recognizing(); ++i) {
      harness.frame();
      // A worker on its own thread needs the processor now and then.
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    harness.frame();
  }

  SimSpeechRecognizerFactory recognizers;
  SimHarness harness;
};

}  // namespace rehearse::test
