#pragma once
// Runs clips through the speech-to-text component with the pocketsphinx recogniser, on the
// simulated runtime: the component reads the clip a chunk per frame, its worker decodes,
// and the events raised from the frame loop are collected until it has finished or failed.
#include <functional>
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
  // After the save: the whole clip read as fast as the worker takes it.
  Transcription transcribe(const AudioClipPtr& clip);
  // While it records: the clip handed over as a capture writes it, a 60th of a second per
  // frame (as fast as the loop goes; the component holds back what the worker has not taken),
  // then taken over at its end, as the save does.
  Transcription transcribeWhileCapturing(const AudioClipPtr& clip);

 private:
  class Recognizers;
  Transcription collect(const AudioClipPtr& clip, const std::function<void()>& start);
  std::unique_ptr<Recognizers> recognizers_;
  std::unique_ptr<SimHarness> harness_;
  SpeechToText* speech_ = nullptr;
};

std::vector<std::string> texts(const std::vector<SpeechResult>& results);

}  // namespace rehearse::test_speech
