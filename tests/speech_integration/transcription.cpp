/*
 * Runs the speech component in a simulated harness and gathers what it raises. The constructor
 * puts the recogniser factory in place, loads the scene and sets the model paths; after that,
 * clips go through the same component one after another. Both ways of transcribing end in
 * collect(), which steps frames on the calling thread and returns once the component has finished
 * or failed.
 */
#include "transcription.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "engine/audio_source.h"
#include "runtime/pocketsphinx/pocketsphinx_recognizer.h"
#include "runtime/sim/harness.h"
#include "speech/speech_to_text.h"

namespace rehearse::test_speech {

class Transcriber::Recognizers final : public SpeechRecognizerFactory {
 public:
  explicit Recognizers(ResamplerKind kind) : kind_(kind) {}
  std::unique_ptr<SpeechRecognizer> create() override {
    return std::make_unique<PocketsphinxRecognizer>(kind_);
  }

 private:
  ResamplerKind kind_;
};

Transcriber::Transcriber(const SpeechModel& model) : Transcriber(model, kDefaultResampler) {}

Transcriber::Transcriber(const SpeechModel& model, ResamplerKind resampler)
    : recognizers_(std::make_unique<Recognizers>(resampler)),
      harness_(std::make_unique<SimHarness>(REHEARSE_SPEECH_TEST_SCENES)) {
  registerSpeechComponents(harness_->registry());
  // The platform gets a plain pointer. recognizers_ is declared before harness_ and so destroyed
  // after it, which keeps the factory alive as long as the harness.
  harness_->platform().speech = recognizers_.get();
  if (auto error = harness_->load("Transcription"); !error.empty()) throw std::runtime_error(error);
  speech_ = &harness_->component<SpeechToText>("Speech");
  speech_->acousticModel = model.acousticModel;
  speech_->languageModel = model.languageModel;
  speech_->dictionary = model.dictionary;
}

// Defined here because the unique_ptr members need the complete types of Recognizers and
// SimHarness to delete them.
Transcriber::~Transcriber() = default;

Transcription Transcriber::transcribe(const AudioClipPtr& clip) {
  return collect(clip, [this] { speech_->startRecognition(); });
}

Transcription Transcriber::transcribeWhileCapturing(const AudioClipPtr& clip) {
  std::size_t captured = 0;
  // The callback reads captured by reference, so the component sees the count grow from frame to
  // frame. The variable outlives the use made of it here, as collect() runs before this function
  // returns.
  speech_->transcribeWhileCapturing(clip, [&] { return captured; });
  const std::size_t perFrame = std::size_t(clip->frequency) / 60;
  while (captured < clip->frames()) {
    // At 16000 Hz a step is 266 frames, so a clip of 1000 goes 266, 532, 798, 1000: the last step
    // is cut to end exactly at the clip's end.
    captured = std::min(captured + perFrame, clip->frames());
    harness_->frame();
  }
  return collect(clip, [this] { speech_->startRecognition(); });
}

Transcription Transcriber::collect(const AudioClipPtr& clip, const std::function<void()>& begin) {
  Transcription out;
  // The handlers write into this call's result: they end with the call.
  Connection connections[] = {
      speech_->partialResult.connect(*speech_, [&](const std::string& text) { out.partials.push_back(text); }),
      speech_->result.connect(*speech_, [&](const SpeechResult& result) { out.results.push_back(result); }),
      speech_->finished.connect(*speech_, [&] { out.finished = true; }),
      speech_->error.connect(*speech_, [&](const std::string& message) { out.error = message; })};
  // Set before begin(), so the clip is in place when recognition starts.
  harness_->component<AudioSource>("Speech").clip = clip;
  using Clock = std::chrono::steady_clock;
  auto seconds = [](Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
  };
  auto start = Clock::now();
  begin();
  out.startSeconds = seconds(start);
  // There is no time limit here: the loop relies on the component raising finished or error.
  while (!out.finished && !out.error) {
    auto frame = Clock::now();
    harness_->frame();
    // Taken before the pause below, which therefore does not count as frame time.
    out.longestFrameSeconds = std::max(out.longestFrameSeconds, seconds(frame));
    // The frame loop of a test runs far faster than a display's; a pause per frame leaves
    // the processor to the decoder.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  for (Connection& c : connections) c.disconnect();
  return out;
}

std::vector<std::string> texts(const std::vector<SpeechResult>& results) {
  std::vector<std::string> out;
  for (const auto& r : results) out.push_back(r.text);
  return out;
}

}  // namespace rehearse::test_speech
