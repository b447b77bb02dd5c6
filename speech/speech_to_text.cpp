#include "speech/speech_to_text.h"

#include "engine/audio_source.h"
#include "engine/log.h"
#include "engine/runtime.h"

namespace rehearse {

namespace {

// The worker holds at most this much audio not yet decoded, so a long recording is not
// copied whole while the decoder works through its beginning.
constexpr std::size_t kBacklogLimit = 4 * SpeechToText::kChunkFrames;

std::string clipProblem(const AudioClip& clip) {
  if (clip.channels <= 0) return "it has " + std::to_string(clip.channels) + " channels";
  if (clip.frequency <= 0) return "its sample rate is " + std::to_string(clip.frequency) + " Hz";
  if (clip.samples.size() % std::size_t(clip.channels))
    return "its samples do not fill whole frames of " + std::to_string(clip.channels) + " channels";
  return {};
}

}  // namespace

AudioClipPtr SpeechToText::sourceClip(std::string& error) const {
  auto* source = getComponent<AudioSource>();
  if (!source) {
    error = "speech to text on " + object().path() + ": the object has no audio source";
    return nullptr;
  }
  if (!source->clip) {
    error = "speech to text on " + object().path() + ": the audio source holds no clip";
    return nullptr;
  }
  if (auto problem = clipProblem(*source->clip); !problem.empty()) {
    error = "speech to text on " + object().path() + ": the clip " + source->clip->name +
            " cannot be read: " + problem;
    return nullptr;
  }
  return source->clip;
}

RecognitionWorker* SpeechToText::worker(std::string& error) {
  if (worker_) return worker_.get();
  SpeechRecognizerFactory* factory = runtime().platform().speech;
  if (!factory) {
    error = "speech to text: this platform has no speech recogniser";
    return nullptr;
  }
  // One recogniser for the component's life: its model loads once, at the first
  // transcription, on the worker's thread.
  worker_ = std::make_unique<RecognitionWorker>(
      factory->create(), SpeechModel{acousticModel, languageModel, dictionary}, factory->thread());
  return worker_.get();
}

// Everything of the transcription before goes: its audio, its results and its events.
void SpeechToText::restart() {
  ++transcription_;
  results_.clear();
  raised_ = 0;
  heldPartials_.clear();
  partialsRaised_ = 0;
  finishOwed_ = false;
  reader_.reset();
  pendingError_.reset();
  capture_.reset();
  if (worker_) worker_->abandon();
}

void SpeechToText::startRecognition() {
  std::string error;
  AudioClipPtr clip = sourceClip(error);
  if (clip && capture_ && capture_->clip == clip && capture_->state != CaptureState::Failed) {
    // The capture's transcription becomes this one: its results are reported from the next
    // per-frame step, from the first, as a fresh start would report them.
    log::info("speech to text: taking over the transcription made while recording");
    ++transcription_;
    recognizing_ = true;
    endCapture(clip);
    raised_ = 0;
    partialsRaised_ = 0;
    finishOwed_ = capture_->state == CaptureState::Finished;
    return;
  }
  restart();
  recognizing_ = true;
  RecognitionWorker* w = clip ? worker(error) : nullptr;
  if (!w) {
    // Raised from the next per-frame step, like every other event.
    pendingError_ = error;
    return;
  }
  // The clip is held from here on: a new clip in the audio source does not change what
  // this transcription reads.
  w->begin(clip->frequency);
  reader_.emplace(std::move(clip));
}

// A clip that cannot be read or a platform without a recogniser is left alone here: the
// transcription after the save meets the same problem and reports it.
void SpeechToText::transcribeWhileCapturing(AudioClipPtr clip,
                                            std::function<std::size_t()> captured) {
  if (recognizing_ || !clip || !clipProblem(*clip).empty()) return;
  restart();
  std::string error;
  RecognitionWorker* w = worker(error);
  if (!w) return;
  capture_ = Capture{clip, std::move(captured)};
  w->begin(clip->frequency);
  reader_.emplace(std::move(clip));
}

bool SpeechToText::endCapture(const AudioClipPtr& clip) {
  if (!capture_ || capture_->clip != clip || capture_->ended) return false;
  capture_->ended = true;
  if (reader_) reader_->silenceFrom(capture_->captured());
  return true;
}

bool SpeechToText::abandonCapture(const AudioClipPtr& clip) {
  if (!capture_ || capture_->clip != clip || capture_->ended || recognizing_ ||
      capture_->state != CaptureState::Running)
    return false;
  restart();
  return true;
}

SpeechToText::CaptureState SpeechToText::captureState(const AudioClipPtr& clip) const {
  return capture_ && capture_->clip == clip ? capture_->state : CaptureState::None;
}

void SpeechToText::feed() {
  if (!reader_ || worker_->backlog() >= kBacklogLimit) return;
  if (reader_->done()) {
    worker_->end();
    reader_.reset();
    return;
  }
  // While the capture runs, only what it has finished writing.
  std::size_t until = capture_ && !capture_->ended ? capture_->captured() : SIZE_MAX;
  worker_->push(reader_->next(kChunkFrames, until));
}

void SpeechToText::onUpdate() {
  if (pendingError_) {
    std::string message = *pendingError_;
    pendingError_.reset();
    fail(message);
    return;
  }
  if (!worker_) return;
  feed();
  auto events = worker_->poll();
  unsigned current = transcription_;
  if (recognizing_) raiseHeldBack();
  for (auto& event : events) {
    // A handler may start again; what is left of this batch belongs to the old run.
    if (transcription_ != current) return;
    dispatch(event);
  }
}

void SpeechToText::raiseHeldBack() {
  unsigned current = transcription_;
  for (;;) {
    if (partialsRaised_ < heldPartials_.size() && heldPartials_[partialsRaised_].after == raised_) {
      std::string text = heldPartials_[partialsRaised_++].text;
      raise(onPartialResult, text);
      partialResult.raise(text);
      if (transcription_ != current) return;
      continue;
    }
    if (raised_ >= results_.size()) break;
    SpeechResult copy = results_[raised_++];  // a handler may start again and clear results_
    raise(onResult, copy.text);
    result.raise(copy);
    if (transcription_ != current) return;
  }
  if (finishOwed_) {
    finishOwed_ = false;
    finish();
  }
}

// While a capture's transcription is not taken over, results are kept and nothing is raised.
void SpeechToText::dispatch(SpeechEvent& event) {
  if (auto* partial = std::get_if<PartialHypothesis>(&event)) {
    if (silent()) {
      heldPartials_.push_back({results_.size(), partial->text});
      return;
    }
    raise(onPartialResult, partial->text);
    partialResult.raise(partial->text);
  } else if (auto* heard = std::get_if<SpeechResult>(&event)) {
    results_.push_back(std::move(*heard));
    if (!silent()) raiseHeldBack();
  } else if (auto* failure = std::get_if<RecognizerError>(&event)) {
    if (capture_) capture_->state = CaptureState::Failed;
    if (!silent()) {
      fail(failure->message);
      return;
    }
    reader_.reset();
    log::info("speech to text while recording: " + failure->message);
  } else {
    if (capture_) capture_->state = CaptureState::Finished;
    if (!silent()) finish();
  }
}

void SpeechToText::finish() {
  recognizing_ = false;
  raise(onFinished, std::monostate{});
  finished.raise();
}

void SpeechToText::fail(const std::string& message) {
  recognizing_ = false;
  reader_.reset();
  log::info(message);
  raise(onError, message);
  error.raise(message);
}

template <ArgKind Kind>
void SpeechToText::raise(const std::vector<EventBinding<Kind>>& bindings, const OpArg& arg) {
  for (const auto& b : std::vector(bindings)) runtime().invoke(b.binding, arg);
}

void SpeechToText::onDestroy() {
  // Waits for the decoder to stop between two blocks; nothing it still had is raised.
  worker_.reset();
  reader_.reset();
  capture_.reset();
  recognizing_ = false;
}

void SpeechToText::describe(ComponentTable<SpeechToText>& t) {
  t.field("acousticModel", &SpeechToText::acousticModel)
      .field("languageModel", &SpeechToText::languageModel)
      .field("dictionary", &SpeechToText::dictionary)
      .field("onPartialResult", &SpeechToText::onPartialResult)
      .field("onResult", &SpeechToText::onResult)
      .field("onFinished", &SpeechToText::onFinished)
      .field("onError", &SpeechToText::onError)
      .op("startRecognition", &SpeechToText::startRecognition);
}

void registerSpeechComponents(ComponentRegistry& registry) {
  registry.add<SpeechToText>("SpeechToText", &SpeechToText::describe);
}

}  // namespace rehearse
