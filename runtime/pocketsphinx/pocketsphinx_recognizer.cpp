#include "runtime/pocketsphinx/pocketsphinx_recognizer.h"

#include <pocketsphinx.h>
#include <sphinxbase/ckd_alloc.h>
#include <sphinxbase/cmn.h>
#include <sphinxbase/fe.h>
#include <sphinxbase/feat.h>
#include <sphinxbase/ngram_model.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <unordered_set>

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

// The decoder's own silence detector, the one of its front end, run on a front end of its own:
// the stream is cut where it finds a pause without being searched, and the feature frames it
// lets through are all the decoder is given, an utterance at a time. It is started and ended
// where the decoder's front end would be, so it cuts where the continuous decoder does.
struct PocketsphinxRecognizer::Detector {
  fe_t* fe = nullptr;
  mfcc_t** cepstra = nullptr;
  static constexpr int32 kFrames = 256;  // a block's frames and the held-back ones it releases

  explicit Detector(cmd_ln_t* config) : fe(fe_init_auto_r(config)) {
    if (fe) cepstra = static_cast<mfcc_t**>(ckd_calloc_2d(kFrames, fe_get_output_size(fe), sizeof(mfcc_t)));
  }
  ~Detector() {
    if (cepstra) ckd_free_2d(cepstra);
    if (fe) fe_free(fe);
  }
  Detector(const Detector&) = delete;
  Detector& operator=(const Detector&) = delete;

  void startStream() {
    fe_start_stream(fe);
    fe_start_utt(fe);
  }
  void restart() {
    int32 frames = 0;
    fe_end_utt(fe, cepstra[0], &frames);
    fe_start_utt(fe);
  }
  // Whether speech goes on at the end of the block. The frames the front end lets through
  // (speech, and a little on either side of it) are kept for the decoder.
  bool inSpeech(std::span<const std::int16_t> block) {
    const int16* at = block.data();
    std::size_t left = block.size();
    const auto width = std::size_t(fe_get_output_size(fe));
    while (left > 0) {
      int32 frames = kFrames;
      int32 first = -1;
      const std::size_t before = left;
      if (fe_process_frames(fe, &at, &left, cepstra, &frames, &first) < 0) break;
      if (kept.empty() && frames > 0) firstFrame = first;
      for (int32 f = 0; f < frames; ++f) kept.insert(kept.end(), cepstra[f], cepstra[f] + width);
      if (left == before) break;
    }
    return fe_get_vad_state(fe);
  }
  std::size_t keptFrames() const { return kept.size() / std::size_t(fe_get_output_size(fe)); }
  // The kept frames as the decoder takes them.
  std::vector<mfcc_t*> rows() {
    std::vector<mfcc_t*> out;
    const auto width = std::size_t(fe_get_output_size(fe));
    for (std::size_t f = 0; f < keptFrames(); ++f) out.push_back(kept.data() + f * width);
    return out;
  }

  std::vector<mfcc_t> kept;
  int32 firstFrame = 0;  // in the stream, of the first kept frame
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

// The words the loaded language model knows: the decoder searches only words that are both
// in it and in the dictionary.
std::unordered_set<std::string_view> languageModelWords(ps_decoder_t* decoder) {
  std::unordered_set<std::string_view> words;
  const char* search = ps_get_search(decoder);
  ngram_model_t* model = search ? ps_get_lm(decoder, search) : nullptr;
  // The search holds its model in a set of one.
  if (ngram_model_set_iter_t* models = model ? ngram_model_set_iter(model) : nullptr) {
    const char* name = nullptr;
    model = ngram_model_set_iter_model(models, &name);
    ngram_model_set_iter_free(models);
  }
  if (!model) return words;
  const int32 count = int32(ngram_model_get_counts(model)[0]);
  for (int32 id = 0; id < count; ++id)
    if (const char* word = ngram_word(model, id)) words.insert(word);
  return words;
}

// The dictionary's entries for those words, in its order, in a temporary file; empty when it
// cannot be written. The en-us dictionary has 134,723 pronunciations and its language model
// 72,547 words: the 79,420 entries kept are the only ones a search can choose, and the loaded
// model holds 79 MB instead of 92.
std::filesystem::path searchableDictionary(ps_decoder_t* decoder, const std::string& dictionary) {
  const auto words = languageModelWords(decoder);
  if (words.empty()) return {};
  std::error_code error;
  std::string name = (std::filesystem::temp_directory_path(error) / "rehearse-dict-XXXXXX").string();
  const int fd = error ? -1 : mkstemp(name.data());
  if (fd < 0) return {};
  close(fd);
  std::ifstream in(dictionary);
  std::ofstream out(name, std::ios::trunc);
  for (std::string line; std::getline(in, line);) {
    // "word(2) phones": the second pronunciation of "word".
    const std::string_view entry(line);
    const std::string_view word = entry.substr(0, std::min(entry.find_first_of(" \t("), entry.size()));
    if (words.contains(word)) out << line << '\n';
  }
  out.close();
  if (!in.eof() || !out) {
    std::filesystem::remove(name, error);
    return {};
  }
  return name;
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
  detector_.reset();  // it holds the settings too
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
  // Without the dictionary first: it is loaded once the language model tells which of its
  // words a search can reach, the whole of it only when that cannot be written down.
  config_ = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", model.acousticModel.c_str(), "-lm",
                        model.languageModel.c_str(), nullptr);
  if (!config_) return withReason("speech model: the decoder refused its settings");
  decoder_ = ps_init(config_);
  if (!decoder_) {
    release();
    return withReason("speech model " + model.acousticModel + " did not load");
  }
  const std::filesystem::path searchable = searchableDictionary(decoder_, model.dictionary);
  const int loaded = ps_load_dict(decoder_, (searchable.empty() ? model.dictionary : searchable.string()).c_str(),
                                  nullptr, nullptr);
  std::error_code ignored;
  if (!searchable.empty()) std::filesystem::remove(searchable, ignored);
  if (loaded < 0) {
    release();
    return withReason("speech model: the dictionary " + model.dictionary + " did not load");
  }
  detector_ = std::make_unique<Detector>(config_);
  if (!detector_->fe || !detector_->cepstra) {
    release();
    return withReason("speech model: the silence detector did not start");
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
  streaming_ = false;
  inUtterance_ = false;
  pending_.clear();
  resampler_.reset();
  if (sampleRate != decoderRate_) {
    resampler_ = makeResampler(resamplerKind_, sampleRate, decoderRate_);
    if (!resampler_)
      return "speech recogniser: cannot convert " + std::to_string(sampleRate) + " Hz to " +
             std::to_string(decoderRate_) + " Hz";
  }
  resetChannelState();
  detector_->startStream();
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
  if (inUtterance_) endUtterance(events);
  streaming_ = false;
  return events;
}

// The stream is only listened to as it comes: the features and the silence detector run on
// each block, without a search. Once a pause ends an utterance, its frames are decoded whole,
// as the batch decoder decodes a file: the cepstral mean taken over all of them instead of a
// running one that lags behind the speaker, which loses words at every utterance's start.
void PocketsphinxRecognizer::decodeBlock(std::span<const std::int16_t> block,
                                         std::vector<RecognizerEvent>& events) {
  bool inSpeech = detector_->inSpeech(block);
  if (inSpeech && !inUtterance_) inUtterance_ = true;
  // Someone who never pauses still has their words decoded as they go, not all at the save.
  const bool tooLong = detector_->keptFrames() >= std::size_t(frameRate_) * kLongestUtteranceSeconds;
  if (inUtterance_ && (!inSpeech || tooLong)) {
    endUtterance(events);
    detector_->restart();
    return;
  }
  if (!inUtterance_) detector_->kept.clear();
}

void PocketsphinxRecognizer::endUtterance(std::vector<RecognizerEvent>& events) {
  inUtterance_ = false;
  auto rows = detector_->rows();
  if (ps_start_utt(decoder_) < 0 ||
      ps_process_cep(decoder_, rows.data(), int(rows.size()), FALSE, TRUE) < 0 ||
      ps_end_utt(decoder_) < 0) {
    events.push_back(RecognizerError{withReason("speech recogniser: decoding failed")});
    return;
  }
  // An utterance of nothing but noise has an empty hypothesis; it is not a result, or the
  // transcript would gain empty lines.
  SpeechResult utterance = result();
  if (!utterance.text.empty()) events.push_back(std::move(utterance));
  detector_->kept.clear();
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
    // Frames count from the utterance's first frame, which was that far into the stream.
    const double at = double(detector_->firstFrame) / frameRate_;
    out.words.push_back(
        {baseWord(word), at + double(first) / frameRate_, at + double(last + 1) / frameRate_});
  }
  return out;
}

}  // namespace rehearse
