#pragma once
// A scripted recogniser for tests. The script says which events come after how many
// seconds of audio; what was never reached comes when the audio ends, the way a decoder
// reports its last utterance. It records what it was given: the model, each stream's rate
// and samples, the largest call. By default the component runs it inside its per-frame
// poll, so each event is raised at a known frame.
//
//   SimSpeechRecognizerFactory speech;
//   speech.partialAt(0.5, "hel");
//   speech.resultAt(1.0, "hello");
//   harness.platform().speech = &speech;   // before the runtime is first used
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/speech_recognizer.h"

namespace rehearse {

class SimSpeechRecognizerFactory : public SpeechRecognizerFactory {
 public:
  struct Cue {
    double afterSeconds;
    RecognizerEvent event;
  };

  struct Stream {
    int sampleRate = 0;
    std::vector<std::int16_t> samples;
    std::size_t largestFeed = 0;
    bool ended = false;
  };

  SimSpeechRecognizerFactory();

  // The script of every stream from now on.
  void partialAt(double seconds, std::string text);
  void resultAt(double seconds, std::string text, std::vector<WordTiming> words = {});
  void errorAt(double seconds, std::string message);
  // load() fails with this message; nothing means it loads.
  void failLoad(std::optional<std::string> message);
  // Runs on a thread of the component's worker instead of inside its poll.
  void useOwnThread() { thread_ = RecognizerThread::Own; }

  std::unique_ptr<SpeechRecognizer> create() override;
  RecognizerThread thread() const override { return thread_; }

  // What the recognisers were given, in order.
  std::vector<SpeechModel> loads() const;
  std::vector<Stream> streams() const;

 private:
  friend class SimSpeechRecognizer;
  struct Shared {
    mutable std::mutex mutex;
    std::vector<Cue> script;
    std::optional<std::string> loadFailure;
    std::vector<SpeechModel> loads;
    std::vector<Stream> streams;
  };
  std::shared_ptr<Shared> shared_;
  RecognizerThread thread_ = RecognizerThread::Caller;
};

}  // namespace rehearse
