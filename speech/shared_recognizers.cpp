#include "speech/shared_recognizers.h"

#include <mutex>
#include <optional>
#include <utility>

namespace rehearse {

// At most one idle recogniser: two that were loaded for streams at the same time are not both
// kept once those streams are over.
struct SharedSpeechRecognizers::Pool {
  explicit Pool(SpeechRecognizerFactory& factory) : factory(factory) {}

  SpeechRecognizerFactory& factory;
  std::mutex mutex;
  SpeechModel idleModel;
  std::unique_ptr<SpeechRecognizer> idle;

  // The idle one when it has this model; otherwise a new one, loaded here, on the caller's
  // (the worker's) thread.
  std::unique_ptr<SpeechRecognizer> borrow(const SpeechModel& model, RecognizerFailure& failure) {
    {
      std::lock_guard lock(mutex);
      if (idle && idleModel == model) return std::move(idle);
    }
    auto recognizer = factory.create();
    if ((failure = recognizer->load(model))) return nullptr;
    return recognizer;
  }

  void giveBack(const SpeechModel& model, std::unique_ptr<SpeechRecognizer> recognizer) {
    std::lock_guard lock(mutex);
    idleModel = model;
    std::swap(idle, recognizer);  // one already idle goes with `recognizer`, after the lock
  }
};

namespace {

class SharedRecognizer final : public SpeechRecognizer {
 public:
  explicit SharedRecognizer(std::shared_ptr<SharedSpeechRecognizers::Pool> pool)
      : pool_(std::move(pool)) {}
  ~SharedRecognizer() override { giveBack(); }

  RecognizerFailure load(const SpeechModel& model) override {
    giveBack();
    model_ = model;
    return borrow();
  }

  RecognizerFailure startStream(int sampleRate) override {
    if (!model_) return "speech recogniser: no model is loaded";
    if (auto failure = borrow()) return failure;
    return held_->startStream(sampleRate);
  }

  std::vector<RecognizerEvent> feed(std::span<const std::int16_t> samples) override {
    if (!held_) return {RecognizerError{"speech recogniser: no stream was started"}};
    return held_->feed(samples);
  }

  std::vector<RecognizerEvent> endStream() override {
    if (!held_) return {};
    auto events = held_->endStream();
    giveBack();
    return events;
  }

 private:
  RecognizerFailure borrow() {
    if (held_) return std::nullopt;
    RecognizerFailure failure;
    held_ = pool_->borrow(*model_, failure);
    return failure;
  }
  void giveBack() {
    if (held_) pool_->giveBack(*model_, std::move(held_));
  }

  std::shared_ptr<SharedSpeechRecognizers::Pool> pool_;
  std::optional<SpeechModel> model_;
  std::unique_ptr<SpeechRecognizer> held_;
};

}  // namespace

SharedSpeechRecognizers::SharedSpeechRecognizers(SpeechRecognizerFactory& factory)
    : pool_(std::make_shared<Pool>(factory)) {}

std::unique_ptr<SpeechRecognizer> SharedSpeechRecognizers::create() {
  return std::make_unique<SharedRecognizer>(pool_);
}

RecognizerThread SharedSpeechRecognizers::thread() const { return pool_->factory.thread(); }

}  // namespace rehearse
