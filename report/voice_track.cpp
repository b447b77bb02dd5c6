#include "report/voice_track.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <numeric>

namespace rehearse::report {
namespace {

// The voice is brought down in two steps: a block mean to about 7 kHz, then a low-pass at
// 1 kHz, which keeps the first harmonics YIN needs, worked out only at every other block mean,
// the ones kept. What the block mean folds back under 1 kHz comes from near its own null,
// above 6 kHz, where speech is weak.
constexpr double firstStepAbout = 7000;
constexpr double decimatedAbout = 4000;
constexpr double lowPassHz = 1000;
// The low-pass reaches a millisecond either side, which gives it the fall of a fourth-order
// filter: 6 dB down at 1 kHz, 50 down from 2 kHz, where the kept samples would fold it back.
constexpr double lowPassReachSeconds = 0.001;
constexpr double windowSeconds = 0.025;
// YIN's absolute threshold: the first lag whose normalised difference dips under it is the
// period, which is what keeps the tracker off the octave below.
constexpr double yinThreshold = 0.2;
// Where no lag dips under it (a voice swelling or changing vowel within the window), the
// deepest dip still marks a voiced frame if it is under this; noise stays near 1.
constexpr double voicedBelow = 0.3;
// A voiced frame an octave off the frames around it is the tracker's error, not the voice.
constexpr int octaveCheckFrames = 10;
constexpr double octaveSlackSemitones = 3;
constexpr double silenceDb = -120;
// Lags of the difference function worked out together, eight vectors of four.
constexpr std::size_t lagBlock = 32;
// Samples of the decimated signal behind the next window that are kept before trimming.
constexpr std::size_t trimAfter = 8192;

double levelDb(double meanSquare) {
  return meanSquare > 0 ? std::max(silenceDb, 10 * std::log10(meanSquare)) : silenceDb;
}

double semitones(double hz) { return 12 * std::log2(hz); }


struct MeanAndSpread {
  double mean = 0;
  double spread = 0;
};

MeanAndSpread meanAndSpread(const std::vector<double>& values) {
  if (values.empty()) return {};
  double mean = std::accumulate(values.begin(), values.end(), 0.0) / double(values.size());
  double squares = 0;
  for (double v : values) squares += (v - mean) * (v - mean);
  return {mean, std::sqrt(squares / double(values.size()))};
}

std::vector<bool> framesIn(std::span<const Span> speech, std::size_t frames) {
  std::vector<bool> in(frames, false);
  for (const Span& s : speech) {
    auto first = std::size_t(std::max(0.0, std::round(s.start / frameSeconds)));
    auto last = std::size_t(std::max(0.0, std::round(s.end / frameSeconds)));
    for (std::size_t i = first; i < std::min(last, frames); ++i) in[i] = true;
  }
  return in;
}

// Each voiced frame in semitones, moved by an octave where the voiced frames around it lie
// an octave away.
std::vector<double> checkedSemitones(std::span<const double> pitches, const std::vector<bool>& in) {
  std::vector<std::size_t> voiced;
  for (std::size_t i = 0; i < pitches.size(); ++i)
    if (in[i] && pitches[i] > 0) voiced.push_back(i);
  std::vector<double> tones;
  tones.reserve(voiced.size());
  for (std::size_t i : voiced) tones.push_back(semitones(pitches[i]));
  std::vector<double> out = tones;
  std::vector<double> around;
  for (std::size_t k = 0; k < voiced.size(); ++k) {
    around.clear();
    for (std::size_t j = k; j-- > 0 && voiced[k] - voiced[j] <= octaveCheckFrames;)
      around.push_back(tones[j]);
    for (std::size_t j = k + 1; j < voiced.size() && voiced[j] - voiced[k] <= octaveCheckFrames; ++j)
      around.push_back(tones[j]);
    if (around.size() < 4) continue;
    // The median lies within the neighbours' range, so one nearer than an octave less the
    // slack either way cannot be an octave off; most frames need no median at all.
    auto [lowest, highest] = std::minmax_element(around.begin(), around.end());
    if (std::max(tones[k] - *lowest, *highest - tones[k]) <= 12 - octaveSlackSemitones) continue;
    auto mid = around.begin() + std::ptrdiff_t(around.size() / 2);
    std::nth_element(around.begin(), mid, around.end());
    double off = tones[k] - *mid;
    if (std::abs(off - 12) < octaveSlackSemitones) out[k] -= 12;
    if (std::abs(off + 12) < octaveSlackSemitones) out[k] += 12;
  }
  return out;
}


std::size_t stepOf(double from, double to) {
  return std::max<std::size_t>(1, std::size_t(std::lround(from / to)));
}

// A windowed sinc (Hamming's window), linear in phase, so a kept sample lies where its block
// means are; its taps sum to one and are padded with zeros to a multiple of four.
std::size_t lowPassReach(double rate) { return std::size_t(std::lround(lowPassReachSeconds * rate)); }

std::vector<float> lowPassAt(double cutoff, double rate) {
  double fc = std::min(cutoff, rate * 0.45) / rate;
  std::size_t reach = lowPassReach(rate);
  std::size_t length = 2 * reach + 1;
  std::vector<double> taps(length);
  for (std::size_t i = 0; i < length; ++i) {
    double n = double(i) - double(reach);
    double sinc = n == 0 ? 2 * fc : std::sin(2 * std::numbers::pi * fc * n) / (std::numbers::pi * n);
    double hamming =
        length > 1 ? 0.54 - 0.46 * std::cos(2 * std::numbers::pi * double(i) / double(length - 1)) : 1;
    taps[i] = sinc * hamming;
  }
  double sum = std::accumulate(taps.begin(), taps.end(), 0.0);
  std::vector<float> out((length + 3) / 4 * 4, 0.0f);
  for (std::size_t i = 0; i < length; ++i) out[i] = float(taps[i] / sum);
  return out;
}

}  // namespace

VoiceTrack::VoiceTrack(int frequency, int channels, bool withPitch)
    : frameLength_(std::max<std::size_t>(1, std::size_t(frequency * frameSeconds))),
      channels_(std::size_t(std::max(1, channels))),
      firstStep_(stepOf(std::max(1, frequency), firstStepAbout)),
      decimation_(firstStep_ *
                  stepOf(double(std::max(1, frequency)) / double(firstStep_), decimatedAbout)),
      decimatedRate_(double(std::max(1, frequency)) / double(decimation_)),
      lowPass_(lowPassAt(lowPassHz, double(std::max(1, frequency)) / double(firstStep_))),
      window_(std::size_t(std::lround(windowSeconds * decimatedRate_))),
      minLag_(std::max<std::size_t>(2, std::size_t(decimatedRate_ / highestPitchHz))),
      maxLag_(std::size_t(std::ceil(decimatedRate_ / lowestPitchHz))),
      withPitch_(withPitch) {
  // The low-pass's first taps reach back before the recording, into silence.
  means_.assign(lowPassReach(double(std::max(1, frequency)) / double(firstStep_)), 0.0f);
  windowCopy_.assign(window_ + maxLag_ + 1 + lagBlock, 0.0f);
  difference_.resize(maxLag_ + 2 + lagBlock);
}

void VoiceTrack::feed(std::span<const float> samples) {
  if (channels_ == 1) return feedMono(samples);
  // Mixed a block at a time into room kept between calls, so a recording that streams
  // allocates nothing per call; a sample frame cut between two calls is finished by the next.
  constexpr std::size_t mixedBlock = 4096;
  std::vector<float>& mono = mono_;
  mono.reserve(mixedBlock);
  mono.clear();
  for (float sample : samples) {
    mixed_ += sample;
    if (++channelAt_ < channels_) continue;
    mono.push_back(float(mixed_ / double(channels_)));
    channelAt_ = 0;
    mixed_ = 0;
    if (mono.size() == mixedBlock) {
      feedMono(mono);
      mono.clear();
    }
  }
  feedMono(mono);
}

namespace {

// Four sums side by side, so the additions do not wait on one another.
double sumOfSquares(std::span<const float> x) {
  double s[4] = {0, 0, 0, 0};
  std::size_t i = 0;
  for (; i + 4 <= x.size(); i += 4)
    for (std::size_t k = 0; k < 4; ++k) s[k] += double(x[i + k]) * double(x[i + k]);
  for (; i < x.size(); ++i) s[0] += double(x[i]) * double(x[i]);
  return s[0] + s[1] + s[2] + s[3];
}

// Four floats, one vector register of any processor the app runs on.
using Lanes = float __attribute__((vector_size(16)));

Lanes lanesAt(const float* p) {
  Lanes v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// `n` a multiple of four.
float dot(const float* a, const float* b, std::size_t n) {
  Lanes s{};
  for (std::size_t i = 0; i < n; i += 4) s += lanesAt(a + i) * lanesAt(b + i);
  return (s[0] + s[1]) + (s[2] + s[3]);
}

// Each block summed in order from its first sample, as a block cut between two calls is.
inline float* blockMeansOf(std::size_t step, const float* in, std::size_t blocks, float* out) {
  const float perBlock = 1 / float(step);
  for (std::size_t b = 0; b < blocks; ++b, in += step) {
    float sum = 0;
    for (std::size_t k = 0; k < step; ++k) sum += in[k];
    *out++ = sum * perBlock;
  }
  return out;
}

template <std::size_t step>
float* blockMeansOf(const float* in, std::size_t blocks, float* out) {
  return blockMeansOf(step, in, blocks, out);
}

// The block lengths of the usual recording rates (8 to 48 kHz give 1 to 7) known to the
// compiler, which unrolls their sums; other lengths by the general loop.
float* blockMeans(std::size_t step, const float* in, std::size_t blocks, float* out) {
  using Means = float* (*)(const float*, std::size_t, float*);
  static constexpr Means known[] = {nullptr,          blockMeansOf<1>, blockMeansOf<2>,
                                    blockMeansOf<3>,  blockMeansOf<4>, blockMeansOf<5>,
                                    blockMeansOf<6>,  blockMeansOf<7>, blockMeansOf<8>};
  if (step < std::size(known)) return known[step](in, blocks, out);
  return blockMeansOf(step, in, blocks, out);
}

// The window's products with itself moved on by lagBlock lags from `first` on. Each lag's
// sum grows in a lane of its own as the window is walked, so the sums stay in registers and
// add side by side, each in the window's order.
void correlationBlock(const float* x, std::size_t window, std::size_t first, float* out) {
  Lanes sums[lagBlock / 4] = {};
  for (std::size_t j = 0; j < window; ++j) {
    const Lanes now = Lanes{} + x[j];
    const float* later = x + j + first;
    for (std::size_t k = 0; k < lagBlock / 4; ++k) sums[k] += now * lanesAt(later + 4 * k);
  }
  std::memcpy(out, sums, sizeof sums);
}

// YIN's difference function, the window against itself moved on by a lag, as the two
// windows' energies less twice their product (equation 7 of the paper), normalised by its
// cumulative mean, a block of lags at a time as the search for the period reaches them: a
// voice above some 115 Hz is found within the first block.
class NormalisedDifference {
 public:
  NormalisedDifference(const float* x, std::size_t window, float* d)
      : x_(x), window_(window), d_(d), energy_(sumOfSquares({x, window})), moved_(energy_) {}
  float operator[](std::size_t lag) {
    while (lag > done_) nextBlock();
    return d_[lag];
  }

 private:
  void nextBlock() {
    correlationBlock(x_, window_, done_ + 1, d_ + done_ + 1);
    for (std::size_t lag = done_ + 1; lag <= done_ + lagBlock; ++lag) {
      double leaving = x_[lag - 1], coming = x_[lag - 1 + window_];
      moved_ += coming * coming - leaving * leaving;
      auto difference = float(std::max(0.0, energy_ + moved_ - 2 * double(d_[lag])));
      running_ += difference;
      d_[lag] = running_ > 0 ? difference * float(lag) / running_ : 1;
    }
    done_ += lagBlock;
  }

  const float* x_;
  std::size_t window_;
  float* d_;
  double energy_;         // of the window
  double moved_;          // of the window moved on by done_ lags
  std::size_t done_ = 0;  // lags normalised in d_, from 1
  float running_ = 0;
};

}  // namespace

// The recording is taken a slice at a time, which its levels and its decimation both read
// while it is in the cache. A frame's pitch is worked out as soon as its window is in, so only
// a window's samples wait.
void VoiceTrack::feedMono(std::span<const float> mono) {
  constexpr std::size_t slice = 4096;
  for (std::size_t at = 0; at < mono.size(); at += slice) {
    std::span<const float> part = mono.subspan(at, std::min(slice, mono.size() - at));
    feedLevels(part);
    if (!withPitch_) continue;
    feedDecimation(part);
    while (pitchOfNextFrame()) {
    }
  }
}

void VoiceTrack::feedLevels(std::span<const float> mono) {
  for (std::size_t at = 0; at < mono.size();) {
    std::size_t take = std::min(mono.size() - at, frameLength_ - frameFill_);
    frameSum_ += sumOfSquares(mono.subspan(at, take));
    at += take;
    frameFill_ += take;
    if (frameFill_ < frameLength_) break;
    levels_.push_back(levelDb(frameSum_ / double(frameLength_)));
    frameSum_ = 0;
    frameFill_ = 0;
  }
}

// Block means summed in order from the block's first sample, whether or not a block is cut
// between two calls, so that the blocks' cuts leave no trace. The means and the kept samples
// are written into room made for them at once.
void VoiceTrack::feedDecimation(std::span<const float> mono) {
  const float perBlock = 1 / float(firstStep_);
  std::size_t held = means_.size();
  means_.resize(held + (blockFill_ + mono.size()) / firstStep_);
  float* mean = means_.data() + held;
  std::size_t at = 0;
  for (; at < mono.size() && blockFill_ > 0; ++at) {
    blockSum_ += mono[at];
    if (++blockFill_ < firstStep_) continue;
    *mean++ = blockSum_ * perBlock;
    blockSum_ = 0;
    blockFill_ = 0;
  }
  std::size_t blocks = (mono.size() - at) / firstStep_;
  mean = blockMeans(firstStep_, mono.data() + at, blocks, mean);
  at += blocks * firstStep_;
  for (; at < mono.size(); ++at) {
    blockSum_ += mono[at];
    ++blockFill_;
  }
  // Each kept sample is the low-pass centred on its block mean.
  const std::size_t kept = decimation_ / firstStep_, taps = lowPass_.size();
  if (means_.size() < taps) return;
  std::size_t count = (means_.size() - taps) / kept + 1;
  std::size_t written = decimated_.size();
  decimated_.resize(written + count);
  for (std::size_t i = 0; i < count; ++i)
    decimated_[written + i] = dot(lowPass_.data(), means_.data() + i * kept, taps);
  means_.erase(means_.begin(), means_.begin() + std::ptrdiff_t(std::min(count * kept, means_.size())));
}

std::vector<double> VoiceTrack::levels() const {
  std::vector<double> out = levels_;
  if (frameFill_ > 0) out.push_back(levelDb(frameSum_ / double(frameFill_)));
  return out;
}

std::vector<double> VoiceTrack::pitches() const {
  std::vector<double> out = pitches_;
  out.resize(levels().size(), 0.0);
  return out;
}

// The window is centred on the frame, so frame i waits for samples some 18 ms past its end.
bool VoiceTrack::pitchOfNextFrame() {
  std::size_t frame = pitches_.size();
  std::size_t span = window_ + maxLag_ + 1;
  std::size_t centre = (frame * frameLength_ + frameLength_ / 2) / decimation_;
  std::size_t start = centre > span / 2 ? centre - span / 2 : 0;
  if (start + span > decimatedStart_ + decimated_.size() || frame >= levels_.size()) return false;
  const float* x = decimated_.data() + (start - decimatedStart_);
  pitches_.push_back(levels_[frame] < quietestSpeechDb ? 0.0 : yinPitch(x));
  // Later windows start at or after this one's start.
  if (std::size_t behind = start - decimatedStart_; behind > trimAfter) {
    decimated_.erase(decimated_.begin(), decimated_.begin() + std::ptrdiff_t(behind));
    decimatedStart_ = start;
  }
  return true;
}

// YIN's steps: the cumulative mean normalised difference, the first lag it dips under the
// threshold at (or its deepest dip), the bottom of that dip, and a parabola through it.
double VoiceTrack::yinPitch(const float* x) {
  // A copy with room past the last lag, which the last block of lags reads.
  std::copy(x, x + (window_ + maxLag_ + 1), windowCopy_.begin());
  NormalisedDifference d(windowCopy_.data(), window_, difference_.data());
  std::size_t lag = minLag_;
  while (lag <= maxLag_ && d[lag] >= yinThreshold) ++lag;
  if (lag > maxLag_) {
    lag = minLag_;
    for (std::size_t other = minLag_ + 1; other <= maxLag_; ++other)
      if (d[other] < d[lag]) lag = other;
    if (d[lag] >= voicedBelow) return 0;
  }
  while (lag < maxLag_ && d[lag + 1] < d[lag]) ++lag;
  double below = d[lag - 1], at = d[lag], above = d[lag + 1];
  double curve = below - 2 * at + above;
  double exact = double(lag) + (curve > 0 ? (below - above) / (2 * curve) : 0);
  double hz = decimatedRate_ / exact;
  return hz >= lowestPitchHz && hz <= highestPitchHz ? hz : 0;
}

VoiceFigures VoiceTrack::figures() const {
  std::vector<double> levels = this->levels();
  std::vector<Span> speech = detectSpeech(levels);
  return voiceFigures(levels, pitches(), speech);
}

VoiceFigures voiceFigures(std::span<const double> levels, std::span<const double> pitches,
                          std::span<const Span> speech) {
  VoiceFigures out;
  std::size_t frames = std::min(levels.size(), pitches.size());
  std::vector<bool> in = framesIn(speech, frames);
  std::vector<double> spoken;
  for (std::size_t i = 0; i < frames; ++i)
    if (in[i]) spoken.push_back(levels[i]);
  MeanAndSpread loudness = meanAndSpread(spoken);
  out.loudnessMeanDbfs = loudness.mean;
  out.loudnessSpreadDb = loudness.spread;
  std::vector<double> tones = checkedSemitones(pitches.first(frames), in);
  if (tones.empty()) return out;
  MeanAndSpread pitch = meanAndSpread(tones);
  out.pitchMedianHz = std::exp2(quantile(tones, 0.5) / 12);
  out.pitchRangeSemitones = quantile(tones, 0.95) - quantile(tones, 0.05);
  out.pitchVariationSemitones = pitch.spread;
  out.monotone = pitch.spread < monotoneBelowSemitones;
  return out;
}

double tenths(double value) { return std::round(value * 10) / 10; }

std::vector<VoicePoint> voiceLane(std::span<const double> levels, std::span<const double> pitches) {
  auto per = std::size_t(std::lround(voiceLaneSeconds / frameSeconds));
  std::vector<VoicePoint> lane;
  std::vector<double> voiced;
  for (std::size_t first = 0; first < levels.size(); first += per) {
    std::size_t last = std::min(levels.size(), first + per);
    voiced.clear();
    double loudness = 0;
    for (std::size_t i = first; i < last; ++i) {
      loudness += levels[i];
      if (i < pitches.size() && pitches[i] > 0) voiced.push_back(pitches[i]);
    }
    VoicePoint point{0, tenths(loudness / double(last - first))};
    if (voiced.size() * 2 >= last - first) {
      auto mid = voiced.begin() + std::ptrdiff_t(voiced.size() / 2);
      std::nth_element(voiced.begin(), mid, voiced.end());
      point.pitchHz = tenths(*mid);
    }
    lane.push_back(point);
  }
  return lane;
}

}  // namespace rehearse::report
