#pragma once
// The recogniser on pocketsphinx: a decoder loaded once and reused for every clip. The stream
// goes through the decoder's silence detector in blocks of the size its command-line decoder
// uses, so utterances end where that decoder ends them; each utterance is then decoded whole,
// as the batch decoder decodes a file, with its cepstral mean taken over all of it. That makes
// the batch decoder's word error rate at the continuous decoder's speed: 22.8 % on the test
// recordings, against 39.1 % for the running mean of the continuous decoder; on speech it was
// not tuned to, the three come within two points of each other (ARCHITECTURE.md, "Speech to
// text"). There are no partial hypotheses: nothing is searched before an utterance is over.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/speech_recognizer.h"
#include "runtime/pocketsphinx/resampler.h"

struct ps_decoder_s;
struct cmd_ln_s;

namespace rehearse {

// libsoxr at medium quality, chosen by measurement (bench-speech, ten test recordings
// brought to 44.1 kHz, words compared with what the 16 kHz originals give):
//   converter                 time per minute   words changed   with hiss above 8 kHz
//   soxr medium                  11-21 ms            0 %               0 %
//   soxr low                     10 ms               3 %               8 %
//   soxr quick (cubic)            5 ms               0 %              96 %
//   samplerate linear            10 ms               2 %              90 %
//   samplerate sinc fastest     220-280 ms           3 %               0 %
// The cubic and linear converters have no proper low-pass: what a real capture holds above
// 8 kHz folds back into the speech band. Of those that filter, soxr medium is the only one
// that changes no word, and twenty times faster than libsamplerate's sinc. Either way,
// conversion costs a fraction of a percent of the decoding (some ten seconds a minute).
inline constexpr ResamplerKind kDefaultResampler = ResamplerKind::SoxrMedium;

class PocketsphinxRecognizer final : public SpeechRecognizer {
 public:
  // The decoder's silence check runs once per call, so a call must stay short: 2048
  // samples are 128 ms at 16 kHz.
  static constexpr std::size_t kBlockSamples = 2048;
  // An utterance without a pause is cut and decoded once it is this long.
  static constexpr std::size_t kLongestUtteranceSeconds = 30;

  explicit PocketsphinxRecognizer(ResamplerKind resampler = kDefaultResampler);
  ~PocketsphinxRecognizer() override;
  PocketsphinxRecognizer(const PocketsphinxRecognizer&) = delete;
  PocketsphinxRecognizer& operator=(const PocketsphinxRecognizer&) = delete;

  RecognizerFailure load(const SpeechModel& model) override;
  RecognizerFailure startStream(int sampleRate) override;
  std::vector<RecognizerEvent> feed(std::span<const std::int16_t> samples) override;
  std::vector<RecognizerEvent> endStream() override;

  int decoderRate() const { return decoderRate_; }

 private:
  struct CmnState;
  struct Detector;
  void release();
  void resetChannelState();
  void queue(std::span<const float> samples);
  void decodeBlock(std::span<const std::int16_t> block, std::vector<RecognizerEvent>& events);
  void endUtterance(std::vector<RecognizerEvent>& events);
  SpeechResult result() const;

  ResamplerKind resamplerKind_;
  ps_decoder_s* decoder_ = nullptr;
  cmd_ln_s* config_ = nullptr;
  std::unique_ptr<CmnState> initialCmn_;
  std::unique_ptr<Detector> detector_;
  int decoderRate_ = 16000;
  int frameRate_ = 100;

  // Per stream.
  bool streaming_ = false;
  bool inUtterance_ = false;
  std::unique_ptr<Resampler> resampler_;
  std::vector<float> converted_;
  std::vector<std::int16_t> pending_;  // decoder-rate samples short of a whole block
};

class PocketsphinxRecognizerFactory final : public SpeechRecognizerFactory {
 public:
  std::unique_ptr<SpeechRecognizer> create() override {
    return std::make_unique<PocketsphinxRecognizer>();
  }
};

}  // namespace rehearse
