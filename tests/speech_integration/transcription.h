#pragma once
// Runs clips through the speech-to-text component with the pocketsphinx recogniser, on the
// simulated runtime: the component reads the clip a chunk per frame, its worker decodes,
// and the events raised from the frame loop are collected until it has finished or failed.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio_clip.h"
#include "platform/speech_recognizer.h"
#include "runtime/pocketsphinx/resampler.h"

namespace rehearse {
class SimHarness;
class SpeechToText;
}

namespace rehearse::test_speech {

struct Transcription {
  std::vector<std::string> partials;
  std::vector<SpeechResult> results;
  std::optional<std::string> error;
  bool finished = false;
  // Time the UI thread spent in startRecognition() and in the longest frame.
  double startSeconds = 0;
  double longestFrameSeconds = 0;
};

class Transcriber {
 public:
  explicit Transcriber(const SpeechModel& model, ResamplerKind resampler);
  explicit Transcriber(const SpeechModel& model);
  ~Transcriber();

  // The component keeps its recogniser, and so its model, from one clip to the next.
  Transcription transcribe(const AudioClipPtr& clip);

 private:
  class Recognizers;
  std::unique_ptr<Recognizers> recognizers_;
  std::unique_ptr<SimHarness> harness_;
  SpeechToText* speech_ = nullptr;
};

std::vector<std::string> texts(const std::vector<SpeechResult>& results);

}  // namespace rehearse::test_speech
