#include "report/practice_report.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

#include "report/gaze.h"
#include "report/heard_voice.h"
#include "report/voice_track.h"

namespace rehearse::report {
namespace {

const std::array<std::string, 5> fillerWords{"um", "uh", "er", "ah", "hmm"};

std::string lower(const std::string& word) {
  std::string out = word;
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

double perMinute(int count, double seconds) { return seconds > 0 ? count * 60 / seconds : 0; }

}  // namespace

// Linear between the nearest ranks, so the median of an even count is the mean of the two.
// The ranks are found in place rather than by sorting, the lower by partition and the next as
// the least of what lies above it.
double quantile(std::span<double> values, double q) {
  double at = q * double(values.size() - 1);
  auto below = std::size_t(std::floor(at));
  auto nth = values.begin() + std::ptrdiff_t(below);
  std::nth_element(values.begin(), nth, values.end());
  if (below + 1 >= values.size()) return *nth;
  double next = *std::min_element(nth + 1, values.end());
  return *nth + (at - double(below)) * (next - *nth);
}

PauseFigures pauseFigures(std::span<const Span> speech, double length) {
  PauseFigures out;
  double pauseTotal = 0;
  for (std::size_t i = 0; i < speech.size(); ++i) {
    out.speakingTime += speech[i].length();
    if (i == 0) continue;
    double pause = speech[i].start - speech[i - 1].end;
    ++out.pauses;
    pauseTotal += pause;
    out.longestPause = std::max(out.longestPause, pause);
  }
  out.phonationRatio = length > 0 ? out.speakingTime / length : 0;
  out.meanPause = out.pauses > 0 ? pauseTotal / out.pauses : 0;
  return out;
}

// The listed hesitations, and the recogniser's own tokens for them ("[SPEECH]", "++UM++");
// its noise and silence tokens are not speech at all.
bool isFiller(const std::string& word) {
  std::string w = lower(word);
  if (std::find(fillerWords.begin(), fillerWords.end(), w) != fillerWords.end()) return true;
  if (w == "[noise]") return false;
  bool bracketed = w.size() > 2 && w.front() == '[' && w.back() == ']';
  bool plussed = w.size() > 4 && w.starts_with("++") && w.ends_with("++");
  return bracketed || plussed;
}

WordFigures wordFigures(std::span<const WordTiming> words, double speakingTime, double length) {
  WordFigures out;
  for (const WordTiming& w : words) {
    if (w.word.empty() || w.word.front() == '<' || lower(w.word) == "[noise]") continue;
    ++(isFiller(w.word) ? out.fillers : out.words);
  }
  out.perMinuteSpeaking = perMinute(out.words, speakingTime);
  out.perMinuteOverall = perMinute(out.words, length);
  out.fillersPer100 = out.words > 0 ? 100.0 * out.fillers / out.words : 0;
  return out;
}

// The lag of a source segment is from its onset to the next onset of interpretation at or
// after it; speech already running when the segment begins is still about what came before.
EarVoiceSpan earVoiceSpan(std::span<const Span> source, std::span<const Span> interpretation) {
  EarVoiceSpan out;
  std::vector<double> lags;
  int followed = 0;
  for (const Span& segment : source) {
    auto next = std::find_if(interpretation.begin(), interpretation.end(),
                             [&](const Span& s) { return s.start >= segment.start; });
    if (next == interpretation.end()) {
      out.lags.push_back(std::nullopt);
      continue;
    }
    double lag = next->start - segment.start;
    out.lags.push_back(lag);
    lags.push_back(lag);
    if (lag <= followedWithinSeconds) ++followed;
  }
  if (!lags.empty()) {
    out.median = quantile(lags, 0.5);
    out.p90 = quantile(lags, 0.9);
  }
  out.followedShare = source.empty() ? 0 : double(followed) / double(source.size());
  return out;
}

std::vector<Span> shifted(std::span<const Span> spans, double by) {
  std::vector<Span> out;
  for (const Span& s : spans) out.push_back({s.start + by, s.end + by});
  return out;
}

namespace {
// The spans within the recording: a frame sampled as the capture ended lies past its end.
std::vector<GazeSpan> practised(std::vector<GazeSpan> spans, double length) {
  for (GazeSpan& s : spans) s.end = std::min(s.end, length);
  std::erase_if(spans, [](const GazeSpan& s) { return s.end <= s.start; });
  return spans;
}
}  // namespace

Report computeReport(const ReportInput& input) {
  Report r;
  r.id = input.id;
  r.owner = input.owner;
  r.kind = input.kind;
  r.module = input.module;
  r.exercise = input.exercise;
  std::vector<double> levels, pitches;
  if (input.voice || input.recording) {
    HeardVoice heard = input.voice ? *input.voice : hearClip(*input.recording);
    r.length = heard.length;
    levels = std::move(heard.levels);
    pitches = std::move(heard.pitches);
    r.speech = detectSpeech(levels);
    r.voiceLane = voiceLane(levels, pitches);
  }
  if (input.source) r.source = shifted(*input.source, input.sourceOffset);
  if (r.speech.empty()) {
    r.missing.push_back(missing::noSpeech);
  } else {
    r.pauses = pauseFigures(r.speech, r.length);
    r.voice = voiceFigures(levels, pitches, r.speech);
    if (r.voice->pitchMedianHz == 0) r.missing.push_back(missing::noPitch);
    if (!input.english)
      r.missing.push_back(missing::notEnglish);
    else if (!input.wordsKnown)
      r.missing.push_back(missing::noWordTimings);
    else if (input.words.empty())
      r.missing.push_back(missing::noWords);
    else {
      r.words = wordFigures(input.words, r.pauses->speakingTime, r.length);
      r.transcript = input.words;
    }
  }
  if (input.kind != PracticeKind::NonVR && !input.gaze.empty()) {
    r.gazeLane = practised(input.gaze, r.length);
    r.gaze = gazeFigures(r.gazeLane, input.kind == PracticeKind::SpeakingVR ? GazeRoom::Speaking
                                                                            : GazeRoom::Booth);
  }
  if (input.kind == PracticeKind::SpeakingVR) return r;
  if (r.source.empty())
    r.missing.push_back(missing::noSource);
  else if (!r.speech.empty())
    r.earVoice = earVoiceSpan(r.source, r.speech);
  return r;
}

}  // namespace rehearse::report
