#pragma once
// The thread the recogniser runs on. The UI thread hands it audio and collects its events;
// the two share nothing else. The model loads on this thread at the first transcription,
// so starting one never blocks a frame. A recogniser that asks for the caller's thread
// (a scripted one) gets no thread: its work is done inside poll().
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <variant>
#include <vector>

#include "platform/speech_recognizer.h"

namespace rehearse {

// The whole of the audio has been decoded; no more events for this transcription.
struct SpeechFinished {};

using SpeechEvent = std::variant<PartialHypothesis, SpeechResult, RecognizerError, SpeechFinished>;

class RecognitionWorker {
 public:
  RecognitionWorker(std::unique_ptr<SpeechRecognizer> recognizer, SpeechModel model,
                    RecognizerThread thread = RecognizerThread::Own);
  // Stops the decoder between two blocks and waits for the thread; what was still queued
  // is dropped and no event of it can be seen any more.
  ~RecognitionWorker();
  RecognitionWorker(const RecognitionWorker&) = delete;
  RecognitionWorker& operator=(const RecognitionWorker&) = delete;

  // Starts a transcription of audio at sampleRate. A transcription still running is
  // abandoned: its audio and its events are dropped, only the new one reports.
  void begin(int sampleRate);
  // Drops the running transcription without starting another.
  void abandon();
  void push(std::vector<std::int16_t> samples);
  // No more audio: the last utterance is reported, then SpeechFinished.
  void end();

  // Events of the current transcription so far, in order (UI thread).
  std::vector<SpeechEvent> poll();
  // Samples handed over and not yet decoded, so that the feeder can hold back.
  std::size_t backlog() const { return backlog_.load(); }

  // The decoder is given at most this many samples per call.
  static constexpr std::size_t kFeedSamples = 2048;

 private:
  struct Begin { int sampleRate; };
  struct Samples { std::vector<std::int16_t> samples; };
  struct End {};
  struct Command {
    unsigned generation;
    std::variant<Begin, Samples, End> what;
  };

  void send(std::variant<Begin, Samples, End> what);
  void run();
  std::optional<Command> next();  // nothing once stopping
  void runQueued();               // on the caller's thread
  void handle(Command& command);
  bool startTranscription(unsigned generation, int sampleRate);
  void decode(unsigned generation, const std::vector<std::int16_t>& samples);
  void emit(unsigned generation, std::vector<RecognizerEvent> events);
  void emit(unsigned generation, SpeechEvent event);
  bool current(unsigned generation) const { return generation == generation_.load(); }

  // Worker thread only.
  std::unique_ptr<SpeechRecognizer> recognizer_;
  SpeechModel model_;
  bool loaded_ = false;
  unsigned running_ = 0;  // generation being decoded; 0 when none (or it failed)

  std::atomic<unsigned> generation_{0};
  std::atomic<std::size_t> backlog_{0};
  std::atomic<bool> stopping_{false};

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Command> commands_;
  std::vector<std::pair<unsigned, SpeechEvent>> events_;

  std::thread thread_;  // last: starts once everything above exists; none on the caller's
};

}  // namespace rehearse
