#pragma once
// Runs a clip through the recogniser the way the speech component does: mono 16-bit chunks
// of at most 65536 samples handed to the worker frame by frame, events collected until the
// transcription has finished or failed.
#include <optional>
#include <string>
#include <vector>

#include "platform/audio_clip.h"
#include "platform/speech_recognizer.h"
#include "speech/recognition_worker.h"

namespace rehearse::test_speech {

struct Transcription {
  std::vector<std::string> partials;
  std::vector<SpeechResult> results;
  std::optional<std::string> error;
  bool finished = false;
};

Transcription transcribe(RecognitionWorker& worker, const AudioClipPtr& clip);

std::vector<std::string> texts(const std::vector<SpeechResult>& results);

}  // namespace rehearse::test_speech
