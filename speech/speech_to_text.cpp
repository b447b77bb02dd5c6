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
  if (clip.sampleCount() % std::size_t(clip.channels))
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

// Every change of phase. A decoder's end or failure leaves a followed capture's transcription
// kept back (one taken over included: it has reported), and any other at rest.
SpeechToText::Phase SpeechToText::after(Phase phase, Turn turn) {
  const bool capture = phase == Phase::Following || phase == Phase::Followed ||
                       phase == Phase::FollowFailed || phase == Phase::ReportingCapture ||
                       phase == Phase::FinishOwed;
  switch (turn) {
    case Turn::Drop: return Phase::Idle;
    case Turn::Follow: return Phase::Following;
    case Turn::Start: return Phase::Reporting;
    case Turn::CannotStart: return Phase::ErrorOwed;
    case Turn::TakeOver:
      return phase == Phase::Followed || phase == Phase::FinishOwed ? Phase::FinishOwed
                                                                    : Phase::ReportingCapture;
    case Turn::Decoded: return capture ? Phase::Followed : Phase::Idle;
    case Turn::DecoderFailed: return capture ? Phase::FollowFailed : Phase::Idle;
    case Turn::Reported: return phase == Phase::FinishOwed ? Phase::Followed : Phase::Idle;
  }
  return phase;
}

bool SpeechToText::recognizing() const {
  return phase_ == Phase::Reporting || phase_ == Phase::ReportingCapture ||
         phase_ == Phase::FinishOwed || phase_ == Phase::ErrorOwed;
}

bool SpeechToText::silent() const {
  return phase_ == Phase::Following || phase_ == Phase::Followed || phase_ == Phase::FollowFailed;
}

// Everything of the transcription before goes: its audio, its results and its events.
void SpeechToText::restart() {
  ++transcription_;
  go(Turn::Drop);
  results_.clear();
  raised_ = 0;
  heldPartials_.clear();
  partialsRaised_ = 0;
  reader_.reset();
  owedError_.clear();
  capture_.reset();
  if (worker_) worker_->abandon();
}

void SpeechToText::startRecognition() {
  std::string error;
  AudioClipPtr clip = sourceClip(error);
  if (clip && capture_ && capture_->clip == clip && phase_ != Phase::FollowFailed) {
    // The capture's transcription becomes this one: its results are reported from the next
    // per-frame step, from the first, as a fresh start would report them.
    log::info("speech to text: taking over the transcription made while recording");
    ++transcription_;
    go(Turn::TakeOver);
    endCapture(clip);
    raised_ = 0;
    partialsRaised_ = 0;
    return;
  }
  restart();
  RecognitionWorker* w = clip ? worker(error) : nullptr;
  if (!w) {
    // Raised from the next per-frame step, like every other event.
    go(Turn::CannotStart);
    owedError_ = error;
    return;
  }
  go(Turn::Start);
  // The clip is held from here on: a new clip in the audio source does not change what
  // this transcription reads.
  w->begin(clip->frequency);
  reader_.emplace(std::move(clip));
}

// A clip that cannot be read or a platform without a recogniser is left alone here: the
// transcription after the save meets the same problem and reports it.
void SpeechToText::transcribeWhileCapturing(AudioClipPtr clip,
                                            std::function<std::size_t()> captured) {
  if (recognizing() || !clip || !clipProblem(*clip).empty()) return;
  restart();
  std::string error;
  RecognitionWorker* w = worker(error);
  if (!w) return;
  go(Turn::Follow);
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
  if (!capture_ || capture_->clip != clip || capture_->ended || phase_ != Phase::Following)
    return false;
  restart();
  return true;
}

SpeechToText::CaptureState SpeechToText::captureState(const AudioClipPtr& clip) const {
  if (!capture_ || capture_->clip != clip) return CaptureState::None;
  switch (phase_) {
    case Phase::Following:
    case Phase::ReportingCapture: return CaptureState::Running;
    case Phase::Followed:
    case Phase::FinishOwed: return CaptureState::Finished;
    case Phase::FollowFailed: return CaptureState::Failed;
    default: return CaptureState::None;
  }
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
  if (phase_ == Phase::ErrorOwed) {
    std::string message = std::move(owedError_);
    owedError_.clear();
    go(Turn::Reported);
    raiseError(message);
    return;
  }
  if (!worker_) return;
  feed();
  auto events = worker_->poll();
  if (recognizing() && !raiseHeldBack()) return;
  for (auto& event : events)
    if (!dispatch(event)) return;
}

// A loaded recogniser with nothing to decode rests; a capture followed, a clip read or an
// error owed is polled every frame.
double SpeechToText::restsUntil() const {
  return recognizing() || reader_ || phase_ == Phase::Following ? 0 : restsForGood;
}

bool SpeechToText::raiseHeldBack() {
  for (;;) {
    if (partialsRaised_ < heldPartials_.size() && heldPartials_[partialsRaised_].after == raised_) {
      std::string text = heldPartials_[partialsRaised_++].text;
      if (!raise(onPartialResult, text, partialResult, text)) return false;
      continue;
    }
    if (raised_ >= results_.size()) break;
    SpeechResult copy = results_[raised_++];  // a handler may start again and clear results_
    if (!raise(onResult, copy.text, result, copy)) return false;
  }
  if (phase_ != Phase::FinishOwed) return true;
  go(Turn::Reported);
  return raiseFinished();
}

// While a capture's transcription is not taken over, results are kept and nothing is raised.
bool SpeechToText::dispatch(SpeechEvent& event) {
  if (auto* partial = std::get_if<PartialHypothesis>(&event)) {
    if (silent()) {
      heldPartials_.push_back({results_.size(), partial->text});
      return true;
    }
    return raise(onPartialResult, partial->text, partialResult, partial->text);
  }
  if (auto* heard = std::get_if<SpeechResult>(&event)) {
    results_.push_back(std::move(*heard));
    return silent() || raiseHeldBack();
  }
  const bool heard = !silent();
  if (auto* failure = std::get_if<RecognizerError>(&event)) {
    go(Turn::DecoderFailed);
    reader_.reset();
    if (heard) return raiseError(failure->message);
    log::info("speech to text while recording: " + failure->message);
    return true;
  }
  go(Turn::Decoded);
  return !heard || raiseFinished();
}

bool SpeechToText::raiseFinished() { return raise(onFinished, std::monostate{}, finished); }

bool SpeechToText::raiseError(const std::string& message) {
  reader_.reset();
  log::info(message);
  return raise(onError, message, error, message);
}

// The scene's bindings first, then the handlers connected in code.
template <ArgKind Kind, class... Args>
bool SpeechToText::raise(const std::vector<EventBinding<Kind>>& bindings, const OpArg& arg,
                         const Signal<Args...>& signal, std::type_identity_t<Args>... values) {
  const unsigned current = transcription_;
  for (const auto& b : std::vector(bindings)) runtime().invoke(b.binding, arg);
  signal.raise(values...);
  return transcription_ == current;
}

void SpeechToText::onDestroy() {
  // Waits for the decoder to stop between two blocks; nothing it still had is raised.
  worker_.reset();
  reader_.reset();
  capture_.reset();
  go(Turn::Drop);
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
