#include "report/voice_track.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

namespace rehearse::report {
namespace {

// The voice is brought down in two steps: a block mean to about 7 kHz, then a low-pass at
// 1 kHz, which keeps the first harmonics YIN needs, before every other sample is taken. What
// the block mean folds back under 1 kHz comes from near its own null, above 6 kHz, where
// speech is weak.
constexpr double firstStepAbout = 7000;
constexpr double decimatedAbout = 4000;
constexpr double lowPassHz = 1000;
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

// A second-order Butterworth low-pass (the bilinear transform's), run twice.
LowPass lowPassAt(double cutoff, double rate) {
  double k = std::tan(std::numbers::pi * std::min(cutoff, rate * 0.45) / rate);
  double norm = 1 / (1 + std::numbers::sqrt2 * k + k * k);
  LowPass f;
  f.b0 = k * k * norm;
  f.b1 = 2 * f.b0;
  f.b2 = f.b0;
  f.a1 = 2 * (k * k - 1) * norm;
  f.a2 = (1 - std::numbers::sqrt2 * k + k * k) * norm;
  return f;
}

}  // namespace

double LowPass::operator()(double x) {
  for (auto& s : stages) {
    double y = b0 * x + s[0];
    s[0] = b1 * x - a1 * y + s[1];
    s[1] = b2 * x - a2 * y;
    x = y;
  }
  return x;
}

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
  difference_.resize(maxLag_ + 2);
}

void VoiceTrack::feed(std::span<const float> samples) {
  if (channels_ == 1) return feedMono(samples);
  // Mixed a block at a time; a sample frame cut between two calls is finished by the next.
  std::vector<float> mono;
  mono.reserve(std::min<std::size_t>(samples.size() / channels_ + 1, 4096));
  for (float sample : samples) {
    mixed_ += sample;
    if (++channelAt_ < channels_) continue;
    mono.push_back(float(mixed_ / double(channels_)));
    channelAt_ = 0;
    mixed_ = 0;
    if (mono.size() == mono.capacity()) {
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

}  // namespace

// A frame's pitch is worked out as soon as its window is in, so only a window's samples wait.
void VoiceTrack::feedMono(std::span<const float> mono) {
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
  if (!withPitch_) return;
  // The filter and the counts in locals, which the compiler keeps in registers.
  const std::size_t kept = decimation_ / firstStep_;
  const double perBlock = 1 / double(firstStep_);
  LowPass lowPass = lowPass_;
  double blockSum = blockSum_;
  std::size_t blockFill = blockFill_, keptFill = keptFill_;
  for (float sample : mono) {
    blockSum += sample;
    if (++blockFill < firstStep_) continue;
    double filtered = lowPass(blockSum * perBlock);
    blockSum = 0;
    blockFill = 0;
    if (++keptFill < kept) continue;
    keptFill = 0;
    decimated_.push_back(float(filtered));
    while (pitchOfNextFrame()) {
    }
  }
  lowPass_ = lowPass;
  blockSum_ = blockSum;
  blockFill_ = blockFill;
  keptFill_ = keptFill;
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

double VoiceTrack::yinPitch(const float* __restrict x) {
  float* __restrict d = difference_.data();
  std::size_t last = maxLag_ + 1;
  // Lags in the inner loop: every lag's sum grows at once, which the compiler can vectorise
  // (a single sum it may not reorder).
  std::fill(d, d + last + 1, 0.0f);
  for (std::size_t j = 0; j < window_; ++j) {
    const float xj = x[j];
    const float* later = x + j;
    for (std::size_t lag = 1; lag <= last; ++lag) {
      float diff = xj - later[lag];
      d[lag] += diff * diff;
    }
  }
  // The cumulative mean normalised difference, in place.
  d[0] = 1;
  float running = 0;
  for (std::size_t lag = 1; lag <= last; ++lag) {
    running += d[lag];
    d[lag] = running > 0 ? d[lag] * float(lag) / running : 1;
  }
  std::size_t lag = minLag_;
  while (lag <= maxLag_ && d[lag] >= yinThreshold) ++lag;
  if (lag > maxLag_) {
    lag = std::size_t(std::min_element(d + minLag_, d + maxLag_ + 1) - d);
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
  std::sort(tones.begin(), tones.end());
  out.pitchMedianHz = std::exp2(quantileOfSorted(tones, 0.5) / 12);
  out.pitchRangeSemitones = quantileOfSorted(tones, 0.95) - quantileOfSorted(tones, 0.05);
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
