/*
 * Plays a timed script of recogniser events to a test in place of a real decoder. The factory
 * collects cues and a load failure in a block shared with the recognisers it creates; startStream
 * copies the script, feed turns the sample count into seconds and returns the cues reached, and
 * endStream returns the rest. What the recognisers receive goes back into the same block for the
 * test to read. The block is locked by its mutex, while the position in the script belongs to one
 * recogniser and is not locked. startStream must come before feed and endStream.
 */
#include "runtime/sim/sim_speech_recognizer.h"

#include <algorithm>

namespace rehearse {

// Holds the factory's shared state, so that a recogniser outliving the factory in a test
// stays harmless.
class SimSpeechRecognizer final : public SpeechRecognizer {
 public:
  explicit SimSpeechRecognizer(std::shared_ptr<SimSpeechRecognizerFactory::Shared> shared)
      : shared_(std::move(shared)) {}

  RecognizerFailure load(const SpeechModel& model) override {
    std::lock_guard lock(shared_->mutex);
    // The model is recorded even when the load is set to fail.
    shared_->loads.push_back(model);
    return shared_->loadFailure;
  }

  RecognizerFailure startStream(int sampleRate) override {
    std::lock_guard lock(shared_->mutex);
    // A copy, so cues added later reach later streams and not this one.
    script_ = shared_->script;
    next_ = 0;
    fed_ = 0;
    rate_ = sampleRate;
    // The size before the push is the new entry's index. Both happen under one lock, so two
    // recognisers cannot take the same index. An index also survives the vector's reallocation, as
    // a reference would not.
    stream_ = shared_->streams.size();
    shared_->streams.push_back({sampleRate, {}, 0, false});
    return std::nullopt;
  }

  std::vector<RecognizerEvent> feed(std::span<const std::int16_t> samples) override {
    {
      std::lock_guard lock(shared_->mutex);
      auto& stream = shared_->streams.at(stream_);
      stream.samples.insert(stream.samples.end(), samples.begin(), samples.end());
      stream.largestFeed = std::max(stream.largestFeed, samples.size());
    }
    fed_ += samples.size();
    // At rate 16000, 4000 samples make 0.25 s; 4000 more make 0.5 s, which releases a cue set at
    // 0.5.
    return due(double(fed_) / rate_);
  }

  std::vector<RecognizerEvent> endStream() override {
    {
      std::lock_guard lock(shared_->mutex);
      shared_->streams.at(stream_).ended = true;
    }
    // A time beyond any realistic cue, so what is left of the script comes out.
    return due(1e300);
  }

 private:
  // Stops at the first cue not yet due, so cues must be added in ascending time: after one at 1.0,
  // a cue at 0.5 waits until 1.0.
  std::vector<RecognizerEvent> due(double seconds) {
    std::vector<RecognizerEvent> out;
    while (next_ < script_.size() && script_[next_].afterSeconds <= seconds)
      out.push_back(script_[next_++].event);
    return out;
  }

  std::shared_ptr<SimSpeechRecognizerFactory::Shared> shared_;
  std::vector<SimSpeechRecognizerFactory::Cue> script_;
  std::size_t next_ = 0;
  std::size_t fed_ = 0;
  int rate_ = 1;
  std::size_t stream_ = 0;
};

SimSpeechRecognizerFactory::SimSpeechRecognizerFactory() : shared_(std::make_shared<Shared>()) {}

void SimSpeechRecognizerFactory::partialAt(double seconds, std::string text) {
  std::lock_guard lock(shared_->mutex);
  shared_->script.push_back({seconds, PartialHypothesis{std::move(text)}});
}

void SimSpeechRecognizerFactory::resultAt(double seconds, std::string text,
                                          std::vector<WordTiming> words) {
  std::lock_guard lock(shared_->mutex);
  shared_->script.push_back({seconds, SpeechResult{std::move(text), std::move(words)}});
}

void SimSpeechRecognizerFactory::errorAt(double seconds, std::string message) {
  std::lock_guard lock(shared_->mutex);
  shared_->script.push_back({seconds, RecognizerError{std::move(message)}});
}

void SimSpeechRecognizerFactory::failLoad(std::optional<std::string> message) {
  std::lock_guard lock(shared_->mutex);
  shared_->loadFailure = std::move(message);
}

std::unique_ptr<SpeechRecognizer> SimSpeechRecognizerFactory::create() {
  return std::make_unique<SimSpeechRecognizer>(shared_);
}

// Returns a copy made under the lock, so a test can read it while a recogniser works on another
// thread.
std::vector<SpeechModel> SimSpeechRecognizerFactory::loads() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->loads;
}

std::vector<SimSpeechRecognizerFactory::Stream> SimSpeechRecognizerFactory::streams() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->streams;
}

}  // namespace rehearse
