/*
 * Picks the headline figures for a kind of practice, gives each its range to aim for and reads its
 * value out of a finished report. The list from headlineFigures drives the rest: figureOf looks
 * each figure up, and aimFor gives the range that classify holds the value against. No state is
 * kept between calls.
 */
#include "report/figure_ranges.h"

#include <algorithm>
#include <cmath>

#include "report/voice_track.h"

namespace rehearse::report {

std::vector<Figure> headlineFigures(PracticeKind kind) {
  if (kind == PracticeKind::SpeakingVR)
    return {Figure::Pace, Figure::PausesPerMinute, Figure::FillersPer100, Figure::PitchVariation,
            Figure::AudienceShare};
  return {Figure::Pace, Figure::PausesPerMinute, Figure::FillersPer100, Figure::EarVoiceSpan,
          Figure::PitchVariation};
}

AimRange aimFor(Figure figure, PracticeKind kind) {
  switch (figure) {
    case Figure::Pace: return kind == PracticeKind::SpeakingVR ? AimRange{120, 160} : AimRange{100, 140};
    case Figure::PausesPerMinute: return {6, 15};
    case Figure::FillersPer100: return {0, 3};
    case Figure::EarVoiceSpan: return {2, 4};
    case Figure::PitchVariation: return {monotoneBelowSemitones, 6};
    case Figure::AudienceShare: return {60, 100};
  }
  return {};
}

// Both ends belong to the aim: a talk's pace of 120 or 160 is Within, 161 is Above. NaN fails both
// comparisons and would come out as Within, so values should come through figureOf, which drops
// it.
InRange classify(double value, AimRange aim) {
  if (value < aim.low) return InRange::Below;
  if (value > aim.high) return InRange::Above;
  return InRange::Within;
}

std::optional<double> figureOf(const Report& r, Figure figure) {
  std::optional<double> value;
  switch (figure) {
    case Figure::Pace:
      if (r.words) value = r.words->perMinuteOverall;
      break;
    case Figure::PausesPerMinute:
      // The length is tested first because it divides. 12 pauses in 90 seconds give 8 a minute.
      if (r.pauses && r.length > 0) value = r.pauses->pauses * 60 / r.length;
      break;
    case Figure::FillersPer100:
      if (r.words) value = r.words->fillersPer100;
      break;
    case Figure::EarVoiceSpan:
      // A median of 0 also stands for no lags at all, so the figure counts only once some segment
      // is found to have a lag.
      for (const auto& lag : r.earVoice ? r.earVoice->lags : std::vector<std::optional<double>>{})
        if (lag) value = r.earVoice->median;
      break;
    case Figure::PitchVariation:
      if (r.voice) value = r.voice->pitchVariationSemitones;
      break;
    case Figure::AudienceShare:
      if (r.gaze) {
        auto audience = std::find_if(r.gaze->shares.begin(), r.gaze->shares.end(),
                                     [](const GazeShare& g) { return g.region == "audience"; });
        if (audience != r.gaze->shares.end()) value = 100 * audience->share;
      }
      break;
  }
  // A report read from a file may hold anything.
  if (value && !std::isfinite(*value)) return std::nullopt;
  return value;
}

std::vector<Span> pausesOf(std::span<const Span> speech) {
  std::vector<Span> out;
  // Starting at 1 pairs each span with the one before it, so no spans or a single one give no
  // pauses.
  for (std::size_t i = 1; i < speech.size(); ++i) out.push_back({speech[i - 1].end, speech[i].start});
  return out;
}

}  // namespace rehearse::report
