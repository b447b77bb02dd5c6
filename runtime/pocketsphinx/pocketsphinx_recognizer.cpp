#include "runtime/pocketsphinx/pocketsphinx_recognizer.h"

#include <pocketsphinx.h>
#include <sphinxbase/cmn.h>
#include <sphinxbase/feat.h>

#include <algorithm>
#include <cmath>

#include "runtime/pocketsphinx/model_check.h"
#include "runtime/pocketsphinx/sphinx_log.h"

namespace rehearse {

// The running cepstral mean adapts to the speaker and the room across utterances. A clip
// must not inherit the previous clip's, or the same audio would decode differently
// depending on what was transcribed before it; so the state right after loading is kept
// and put back at every stream.
struct PocketsphinxRecognizer::CmnState {
  std::vector<mfcc_t> mean;
  std::vector<mfcc_t> sum;
  int32 frames = 0;

  static std::unique_ptr<CmnState> read(const cmn_t* cmn) {
    if (!cmn) return nullptr;
    auto state = std::make_unique<CmnState>();
    state->mean.assign(cmn->cmn_mean, cmn->cmn_mean + cmn->veclen);
    state->sum.assign(cmn->sum, cmn->sum + cmn->veclen);
    state->frames = cmn->nframe;
    return state;
  }

  void writeTo(cmn_t* cmn) const {
    if (!cmn || int(mean.size()) != cmn->veclen) return;
    std::copy(mean.begin(), mean.end(), cmn->cmn_mean);
    std::copy(sum.begin(), sum.end(), cmn->sum);
    cmn->nframe = frames;
  }
};

namespace {

bool isFiller(std::string_view word) {
  // Silence, sentence marks and noises: <s>, </s>, <sil>, [NOISE], [SPEECH].
  return word.empty() || word.front() == '<' || word.front() == '[';
}

// The dictionary names a word's second pronunciation "read(2)"; the word is "read".
std::string baseWord(std::string_view word) {
  if (word.size() > 2 && word.back() == ')') {
    auto open = word.rfind('(');
    if (open != std::string_view::npos && open > 0) word = word.substr(0, open);
  }
  return std::string(word);
}

std::int16_t toPcm16(float sample) {
  return std::int16_t(std::clamp(std::lround(sample), -32768L, 32767L));
}

std::string withReason(std::string what) {
  std::string reason = sphinx_log::lastError();
  return reason.empty() ? what : what + ": " + reason;
}

}  // namespace

PocketsphinxRecognizer::PocketsphinxRecognizer(ResamplerKind resampler)
    : resamplerKind_(resampler) {
  sphinx_log::install();
}

PocketsphinxRecognizer::~PocketsphinxRecognizer() { release(); }

void PocketsphinxRecognizer::release() {
  if (decoder_) ps_free(decoder_);
  if (config_) cmd_ln_free_r(config_);
  decoder_ = nullptr;
  config_ = nullptr;
  initialCmn_.reset();
  streaming_ = false;
  inUtterance_ = false;
}

RecognizerFailure PocketsphinxRecognizer::load(const SpeechModel& model) {
  release();
  if (auto failure = checkModelFiles(model)) return failure;
  sphinx_log::clearLastError();
  config_ = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", model.acousticModel.c_str(), "-lm",
                        model.languageModel.c_str(), "-dict", model.dictionary.c_str(),
                        nullptr);
  if (!config_) return withReason("speech model: the decoder refused its settings");
  decoder_ = ps_init(config_);
  if (!decoder_) {
    release();
    return withReason("speech model " + model.acousticModel + " did not load");
  }
  decoderRate_ = int(cmd_ln_float32_r(config_, "-samprate"));
  frameRate_ = int(cmd_ln_int32_r(config_, "-frate"));
  feat_t* features = ps_get_feat(decoder_);
  initialCmn_ = CmnState::read(features ? features->cmn_struct : nullptr);
  return std::nullopt;
}

void PocketsphinxRecognizer::resetChannelState() {
  // Frame numbers, and so word times, count from the start of the stream; the detector's
  // noise level is measured again.
  ps_start_stream(decoder_);
  if (initialCmn_) initialCmn_->writeTo(ps_get_feat(decoder_)->cmn_struct);
}

RecognizerFailure PocketsphinxRecognizer::startStream(int sampleRate) {
  if (!decoder_) return "speech recogniser: no model is loaded";
  if (sampleRate <= 0) return "speech recogniser: sample rate " + std::to_string(sampleRate);
  if (streaming_) ps_end_utt(decoder_);
  streaming_ = false;
  inUtterance_ = false;
  lastPartial_.clear();
  pending_.clear();
  resampler_.reset();
  if (sampleRate != decoderRate_) {
    resampler_ = makeResampler(resamplerKind_, sampleRate, decoderRate_);
    if (!resampler_)
      return "speech recogniser: cannot convert " + std::to_string(sampleRate) + " Hz to " +
             std::to_string(decoderRate_) + " Hz";
  }
  resetChannelState();
  sphinx_log::clearLastError();
  if (ps_start_utt(decoder_) < 0) return withReason("speech recogniser: could not start");
  streaming_ = true;
  return std::nullopt;
}

void PocketsphinxRecognizer::queue(std::span<const float> samples) {
  pending_.reserve(pending_.size() + samples.size());
  for (float s : samples) pending_.push_back(toPcm16(s));
}

std::vector<RecognizerEvent> PocketsphinxRecognizer::feed(std::span<const std::int16_t> samples) {
  std::vector<RecognizerEvent> events;
  if (!streaming_) {
    events.push_back(RecognizerError{"speech recogniser: audio fed without a stream"});
    return events;
  }
  if (resampler_) {
    std::vector<float> in(samples.begin(), samples.end());
    converted_.clear();
    resampler_->process(in, converted_);
    queue(converted_);
  } else {
    pending_.insert(pending_.end(), samples.begin(), samples.end());
  }
  std::size_t done = 0;
  while (pending_.size() - done >= kBlockSamples) {
    decodeBlock(std::span(pending_).subspan(done, kBlockSamples), events);
    done += kBlockSamples;
  }
  pending_.erase(pending_.begin(), pending_.begin() + std::ptrdiff_t(done));
  return events;
}

std::vector<RecognizerEvent> PocketsphinxRecognizer::endStream() {
  std::vector<RecognizerEvent> events;
  if (!streaming_) return events;
  if (resampler_) {
    converted_.clear();
    resampler_->flush(converted_);
    queue(converted_);
  }
  for (std::size_t done = 0; done < pending_.size(); done += kBlockSamples)
    decodeBlock(std::span(pending_).subspan(done, std::min(kBlockSamples, pending_.size() - done)),
                events);
  pending_.clear();
  if (inUtterance_) {
    endUtterance(events);
  } else {
    ps_end_utt(decoder_);
  }
  streaming_ = false;
  return events;
}

void PocketsphinxRecognizer::decodeBlock(std::span<const std::int16_t> block,
                                         std::vector<RecognizerEvent>& events) {
  if (ps_process_raw(decoder_, block.data(), block.size(), FALSE, FALSE) < 0) {
    events.push_back(RecognizerError{withReason("speech recogniser: decoding failed")});
    return;
  }
  bool inSpeech = ps_get_in_speech(decoder_);
  if (inSpeech && !inUtterance_) inUtterance_ = true;
  if (!inSpeech && inUtterance_) {
    endUtterance(events);
    ps_start_utt(decoder_);
    return;
  }
  if (!inUtterance_) return;
  const char* hypothesis = ps_get_hyp(decoder_, nullptr);
  if (hypothesis && *hypothesis && lastPartial_ != hypothesis) {
    lastPartial_ = hypothesis;
    events.push_back(PartialHypothesis{lastPartial_});
  }
}

void PocketsphinxRecognizer::endUtterance(std::vector<RecognizerEvent>& events) {
  ps_end_utt(decoder_);
  inUtterance_ = false;
  lastPartial_.clear();
  // An utterance of nothing but noise has an empty hypothesis; it is not a result, or the
  // transcript would gain empty lines.
  SpeechResult utterance = result();
  if (!utterance.text.empty()) events.push_back(std::move(utterance));
}

SpeechResult PocketsphinxRecognizer::result() const {
  SpeechResult out;
  const char* hypothesis = ps_get_hyp(decoder_, nullptr);
  if (hypothesis) out.text = hypothesis;
  for (ps_seg_t* seg = ps_seg_iter(decoder_); seg; seg = ps_seg_next(seg)) {
    std::string_view word = ps_seg_word(seg);
    if (isFiller(word)) continue;
    int first = 0, last = 0;
    ps_seg_frames(seg, &first, &last);
    // The last frame belongs to the word, so the word ends where that frame ends.
    out.words.push_back(
        {baseWord(word), double(first) / frameRate_, double(last + 1) / frameRate_});
  }
  return out;
}

}  // namespace rehearse
