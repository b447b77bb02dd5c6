#pragma once
// The recogniser backend behind the speech-to-text component. The component drives it from
// its own worker thread, never from the UI thread, and one instance serves one stream at a
// time: load a model once, then for each clip start a stream, feed it in small calls and
// end it. Events come back from the calls that caused them, in the order they happened.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace rehearse {

// Paths of the model files; scene content, so that a scene chooses the language.
struct SpeechModel {
  std::string acousticModel;  // folder of the acoustic model
  std::string languageModel;  // n-gram language model file
  std::string dictionary;     // pronunciation dictionary file
  bool operator==(const SpeechModel&) const = default;
};

struct WordTiming {
  std::string word;
  double start = 0;  // seconds from the start of the stream
  double end = 0;
  bool operator==(const WordTiming&) const = default;
};

// The hypothesis of the utterance so far; replaced by the next one or by its result.
struct PartialHypothesis {
  std::string text;
};

// One utterance, ended by silence. The text is the recogniser's hypothesis exactly as it
// stands; the words carry their timings for features that look at pace and pauses.
struct SpeechResult {
  std::string text;
  std::vector<WordTiming> words;
};

struct RecognizerError {
  std::string message;
};

using RecognizerEvent = std::variant<PartialHypothesis, SpeechResult, RecognizerError>;

// A failure as a message that says what went wrong and how to fix it; nothing on success.
using RecognizerFailure = std::optional<std::string>;

class SpeechRecognizer {
 public:
  virtual ~SpeechRecognizer() = default;

  // Slow (reads the model files); call it before the first stream.
  [[nodiscard]] virtual RecognizerFailure load(const SpeechModel& model) = 0;

  // Starts a stream of 16-bit mono samples at sampleRate; times restart at 0 and nothing
  // carries over from an earlier stream. A stream still open is abandoned.
  [[nodiscard]] virtual RecognizerFailure startStream(int sampleRate) = 0;

  // A few thousand samples at most per call, so that silences are seen where they are.
  virtual std::vector<RecognizerEvent> feed(std::span<const std::int16_t> samples) = 0;

  // The end of the audio: decodes what is held back and reports the last utterance.
  virtual std::vector<RecognizerEvent> endStream() = 0;
};

// Where the component runs a recogniser: on a thread of its own (a real decoder, slower
// than a frame), or inside its per-frame poll (a scripted one, so that a test sees each
// event at a known frame).
enum class RecognizerThread { Own, Caller };

// The platform's recognisers; the component makes one and keeps it, with its model, for
// every transcription it runs.
class SpeechRecognizerFactory {
 public:
  virtual ~SpeechRecognizerFactory() = default;
  virtual std::unique_ptr<SpeechRecognizer> create() = 0;
  virtual RecognizerThread thread() const { return RecognizerThread::Own; }
};

}  // namespace rehearse
