#include "transcription.h"

#include <chrono>
#include <thread>

#include "speech/clip_reader.h"

namespace rehearse::test_speech {

namespace {

constexpr std::size_t kChunk = 65536;

void collect(RecognitionWorker& worker, Transcription& out) {
  for (auto& event : worker.poll()) {
    if (auto* partial = std::get_if<PartialHypothesis>(&event)) out.partials.push_back(partial->text);
    if (auto* result = std::get_if<SpeechResult>(&event)) out.results.push_back(std::move(*result));
    if (auto* error = std::get_if<RecognizerError>(&event)) out.error = error->message;
    if (std::holds_alternative<SpeechFinished>(event)) out.finished = true;
  }
}

}  // namespace

Transcription transcribe(RecognitionWorker& worker, const AudioClipPtr& clip) {
  Transcription out;
  ClipReader reader(clip);
  worker.begin(clip->frequency);
  bool ended = false;
  while (!out.finished && !out.error) {
    if (!ended && worker.backlog() < 4 * kChunk) {
      if (reader.done()) {
        worker.end();
        ended = true;
      } else {
        worker.push(reader.next(kChunk));
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    collect(worker, out);
  }
  return out;
}

std::vector<std::string> texts(const std::vector<SpeechResult>& results) {
  std::vector<std::string> out;
  for (const auto& r : results) out.push_back(r.text);
  return out;
}

}  // namespace rehearse::test_speech
