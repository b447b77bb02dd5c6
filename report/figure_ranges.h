#pragma once
// The headline figures a student follows from practice to practice, each with the range to
// aim for, and whether a figure lies in it. The ranges and where they come from are in the
// README ("The practice report").
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "report/practice_report.h"

namespace rehearse::report {

enum class Figure { Pace, PausesPerMinute, FillersPer100, EarVoiceSpan, PitchVariation, AudienceShare };

struct AimRange {
  double low = 0;
  double high = 0;
  bool operator==(const AimRange&) const = default;
};

enum class InRange { Below, Within, Above };

// A pause at least this long is marked in the transcript.
constexpr double longPauseSeconds = 1.0;

// The headline figures of a kind of practice, in the order they are shown.
std::vector<Figure> headlineFigures(PracticeKind kind);
// An interpretation's pace follows its source, so it aims lower than a talk's.
AimRange aimFor(Figure figure, PracticeKind kind);
InRange classify(double value, AimRange aim);
// The figure as the report gives it (a share as a percentage); none when the report could
// not work it out.
std::optional<double> figureOf(const Report& report, Figure figure);

// The pauses of the user's speech, on the recording's clock.
std::vector<Span> pausesOf(std::span<const Span> speech);

}  // namespace rehearse::report
