/*
 * Commands travel to the decoder through a queue and events travel back through a list, both
 * stamped with the generation they belong to. begin() and abandon() raise the generation, which
 * makes everything older stale: its commands are still taken off the queue but decode nothing, and
 * its events are discarded. running_ names the generation whose stream is open, so audio that
 * follows a failed start is skipped. The mutex guards the two containers, while the atomics let
 * decode() notice a change between blocks without locking.
 */
#include "speech/recognition_worker.h"

#include <algorithm>
#include <span>

namespace rehearse {

RecognitionWorker::RecognitionWorker(std::unique_ptr<SpeechRecognizer> recognizer,
                                     SpeechModel model, RecognizerThread thread)
    : recognizer_(std::move(recognizer)), model_(std::move(model)) {
  if (thread == RecognizerThread::Own) thread_ = std::thread([this] { run(); });
}

RecognitionWorker::~RecognitionWorker() {
  {
    std::lock_guard lock(mutex_);
    // Set under the lock, or the worker could test its wait condition just before this, sleep just
    // after the notify and never be joined.
    stopping_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
}

void RecognitionWorker::send(std::variant<Begin, Samples, End> what) {
  {
    std::lock_guard lock(mutex_);
    commands_.push_back({generation_.load(), std::move(what)});
  }
  wake_.notify_one();
}

void RecognitionWorker::abandon() {
  // The new generation and the removal of the old one's leftovers happen together, so
  // poll() cannot hand out an event of the abandoned transcription.
  std::lock_guard lock(mutex_);
  ++generation_;
  events_.clear();
}

void RecognitionWorker::begin(int sampleRate) {
  abandon();
  send(Begin{sampleRate});
}

void RecognitionWorker::push(std::vector<std::int16_t> samples) {
  if (samples.empty()) return;
  // Counted before queueing; otherwise the worker could subtract first and wrap the unsigned
  // count.
  backlog_ += samples.size();
  send(Samples{std::move(samples)});
}

void RecognitionWorker::end() { send(End{}); }

std::vector<SpeechEvent> RecognitionWorker::poll() {
  // Must precede the lock below, because emit() takes the same non-recursive mutex.
  if (!thread_.joinable()) runQueued();
  std::vector<SpeechEvent> out;
  std::lock_guard lock(mutex_);
  for (auto& [generation, event] : events_)
    if (current(generation)) out.push_back(std::move(event));
  events_.clear();
  return out;
}

void RecognitionWorker::run() {
  while (auto command = next()) handle(*command);
}

void RecognitionWorker::runQueued() {
  std::deque<Command> queued;
  {
    std::lock_guard lock(mutex_);
    queued.swap(commands_);
  }
  for (auto& command : queued) handle(command);
}

std::optional<RecognitionWorker::Command> RecognitionWorker::next() {
  std::unique_lock lock(mutex_);
  wake_.wait(lock, [this] { return stopping_ || !commands_.empty(); });
  if (stopping_) return std::nullopt;
  std::optional<Command> command(std::move(commands_.front()));
  commands_.pop_front();
  return command;
}

void RecognitionWorker::handle(Command& command) {
  unsigned generation = command.generation;
  if (auto* begin = std::get_if<Begin>(&command.what)) {
    running_ = startTranscription(generation, begin->sampleRate) ? generation : 0;
  } else if (auto* samples = std::get_if<Samples>(&command.what)) {
    if (running_ == generation && current(generation)) decode(generation, samples->samples);
    // Skipped samples are subtracted too, or the backlog would stay high and hold the feeder back.
    backlog_ -= samples->samples.size();
  } else if (running_ == generation && current(generation)) {
    emit(generation, recognizer_->endStream());
    // An error from endStream() has already reset running_ in emit(), so finished is not reported
    // after it.
    if (running_ == generation) emit(generation, SpeechFinished{});
    running_ = 0;
  }
}

bool RecognitionWorker::startTranscription(unsigned generation, int sampleRate) {
  if (!current(generation)) return false;
  // A failed load leaves loaded_ false, so the next begin() tries again.
  if (!loaded_) {
    if (auto failure = recognizer_->load(model_)) {
      emit(generation, RecognizerError{*failure});
      return false;
    }
    loaded_ = true;
  }
  if (auto failure = recognizer_->startStream(sampleRate)) {
    emit(generation, RecognizerError{*failure});
    return false;
  }
  return true;
}

void RecognitionWorker::decode(unsigned generation, const std::vector<std::int16_t>& samples) {
  std::span<const std::int16_t> rest(samples);
  while (!rest.empty() && running_ == generation) {
    // A newer transcription or the destructor must not wait for a whole chunk.
    if (stopping_ || !current(generation)) return;
    // A push of 5000 samples is fed as 2048, 2048 and 904.
    std::size_t n = std::min(kFeedSamples, rest.size());
    emit(generation, recognizer_->feed(rest.first(n)));
    rest = rest.subspan(n);
  }
}

void RecognitionWorker::emit(unsigned generation, std::vector<RecognizerEvent> events) {
  for (auto& event : events) {
    // A failure ends the transcription: it reports the error instead of finishing.
    if (std::holds_alternative<RecognizerError>(event)) running_ = 0;
    std::visit([&](auto& e) { emit(generation, SpeechEvent{std::move(e)}); }, event);
    if (running_ != generation) return;
  }
}

void RecognitionWorker::emit(unsigned generation, SpeechEvent event) {
  std::lock_guard lock(mutex_);
  // Checked under the lock that abandon() holds, so no stale event can slip in after its clear.
  if (current(generation)) events_.emplace_back(generation, std::move(event));
}

}  // namespace rehearse
