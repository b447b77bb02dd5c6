#pragma once
// The speech-to-text component: transcribes the clip of the audio source on its object.
// startRecognition() reads that clip from its beginning, a chunk per frame, and a worker
// thread decodes it; the component raises the partial-result, result and finished events
// from its per-frame step, on the UI thread, so handlers never run beside the controllers.
// A failure (no recogniser, no model, a model that does not load, no clip or a clip that
// cannot be read) raises the error event instead of finished.
//
// A clip can also be transcribed while a capture is still writing it
// (transcribeWhileCapturing): the worker is fed the captured samples as they arrive and
// nothing is raised, until startRecognition() for that same clip takes the transcription over.
// It then reports what was heard so far, what follows as it comes, and finishes once the rest
// of the clip is decoded, so at the end of a practice only its last moments remain.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/component.h"
#include "engine/component_type.h"
#include "engine/signal.h"
#include "platform/speech_recognizer.h"
#include "speech/clip_reader.h"
#include "speech/recognition_worker.h"

namespace rehearse {

class SpeechToText : public Component {
 public:
  // The model's files, set in the scene.
  std::string acousticModel;
  std::string languageModel;
  std::string dictionary;

  // Scene bindings to operations that receive the event's text
  // ("EventSystem/InterpretingEvents.OnResult"); finished carries nothing.
  std::vector<EventBinding<ArgKind::String>> onPartialResult;
  std::vector<EventBinding<ArgKind::String>> onResult;
  std::vector<EventBinding<ArgKind::None>> onFinished;
  std::vector<EventBinding<ArgKind::String>> onError;

  // Handlers connected in code run after the scene's bindings.
  Signal<const std::string&> partialResult;
  Signal<const SpeechResult&> result;
  Signal<> finished;
  Signal<const std::string&> error;

  // Most samples read from the clip in one frame.
  static constexpr std::size_t kChunkFrames = 65536;

  // Transcribes the audio source's clip from its beginning. A transcription in progress is
  // abandoned: none of its events follow, only the new one's.
  void startRecognition();
  bool recognizing() const;

  // Starts transcribing a clip that a capture is writing; `captured` tells, each frame, how
  // many of its frames are final. A transcription that reports to its handlers is never
  // abandoned for it: the capture is then transcribed after it, by startRecognition().
  void transcribeWhileCapturing(AudioClipPtr clip, std::function<std::size_t()> captured);
  // The capture of the clip is over as far as its transcription goes: the frames captured so
  // far are read, and the rest of the clip as silence, without waiting for the capture. True
  // when this ended it; false when it had ended already or follows another clip.
  bool endCapture(const AudioClipPtr& clip);
  // The capture of the clip will never be saved: its transcription stops at once and leaves
  // the recogniser free. One that a transcription has taken over, or that has ended, is left
  // alone; true when this stopped it.
  bool abandonCapture(const AudioClipPtr& clip);
  enum class CaptureState { None, Running, Finished, Failed };
  // How the transcription of a capture of this clip stands; None when none follows it.
  CaptureState captureState(const AudioClipPtr& clip) const;

  // The results of the latest transcription so far, with their word timings; those of a
  // capture's transcription too, before anyone has taken it over.
  const std::vector<SpeechResult>& results() const { return results_; }

  void onUpdate() override;
  double restsUntil() const override;
  void onDestroy() override;
  static void describe(ComponentTable<SpeechToText>& t);

 private:
  // Where the transcription stands; every change of phase is made by `after`.
  enum class Phase {
    Idle,              // none, or one that has reported its end
    Following,         // a capture's transcription, kept back; its decoder runs
    Followed,          // one decoded to its end, kept back (also a taken-over one, finished)
    FollowFailed,      // one whose decoder failed, kept back
    Reporting,         // a transcription from the clip's start, its events raised as they come
    ReportingCapture,  // a capture's transcription taken over while its decoder runs
    FinishOwed,        // one taken over once decoded: what it kept back, then finished
    ErrorOwed,         // a start that cannot transcribe: its error, from the next step
  };
  enum class Turn {
    Drop,         // everything of the transcription goes
    Follow,       // a capture's transcription starts
    Start,        // a transcription from the clip's start
    CannotStart,  // a start without a clip or a recogniser
    TakeOver,     // startRecognition() for the clip being followed
    Decoded,      // the decoder reached the clip's end
    DecoderFailed,
    Reported,     // the end that was owed has been raised
  };
  static Phase after(Phase phase, Turn turn);
  void go(Turn turn) { phase_ = after(phase_, turn); }
  // A capture's transcription whose events are kept back.
  bool silent() const;

  // The clip as it was when recognition started, or why it cannot be read.
  AudioClipPtr sourceClip(std::string& error) const;
  RecognitionWorker* worker(std::string& error);
  void feed();
  // Each returns false when a handler started a transcription again: what it was reporting
  // belongs to the old one and stops.
  bool dispatch(SpeechEvent& event);
  bool raiseHeldBack();  // reports a taken-over capture's transcription kept back
  bool raiseFinished();
  bool raiseError(const std::string& message);
  template <ArgKind Kind, class... Args>
  bool raise(const std::vector<EventBinding<Kind>>& bindings, const OpArg& arg,
             const Signal<Args...>& signal, std::type_identity_t<Args>... values);
  void restart();

  struct Capture {
    AudioClipPtr clip;
    std::function<std::size_t()> captured;
    bool ended = false;  // its reader reads the rest of the clip as silence
  };
  Phase phase_ = Phase::Idle;
  std::unique_ptr<RecognitionWorker> worker_;
  std::optional<Capture> capture_;  // while a capture's transcription is followed
  std::size_t raised_ = 0;          // results handed to the handlers so far
  // Partial hypotheses of a capture not yet taken over, each after the results before it.
  struct HeldPartial {
    std::size_t after;
    std::string text;
  };
  std::vector<HeldPartial> heldPartials_;
  std::size_t partialsRaised_ = 0;
  std::optional<ClipReader> reader_;
  std::string owedError_;  // while ErrorOwed
  std::vector<SpeechResult> results_;
  unsigned transcription_ = 0;  // counts starts, so a restart inside a handler ends a dispatch
};

void registerSpeechComponents(ComponentRegistry& registry);

}  // namespace rehearse
