/*
 * Sorts head directions into the regions of a room, joins successive samples of one region into
 * spans, and turns the spans into shares of time. A region from speakingRegion or boothRegion goes
 * into GazeTrack::sample, spans closes the last stretch, and gazeFigures sums the result against
 * the list from regionsOf.
 */
#include "report/gaze.h"

#include <cmath>

namespace rehearse::report {

const std::vector<std::string>& regionsOf(GazeRoom room) {
  static const std::vector<std::string> speaking{region::audience, region::slides, region::down,
                                                 region::elsewhere};
  static const std::vector<std::string> booth{region::stage, region::notes, region::elsewhere};
  return room == GazeRoom::Speaking ? speaking : booth;
}

bool looksAtNotes(double pitchDegrees) {
  // fmod keeps the sign, so a turn is added and taken off again: -300 becomes 60, which is on the
  // notes.
  double degrees = std::fmod(std::fmod(pitchDegrees, 360.0) + 360.0, 360.0);
  return degrees >= notesFromDegrees && degrees <= notesToDegrees;
}

std::string speakingRegion(HeadDirection head, bool onSlides) {
  if (onSlides) return region::slides;
  if (head.pitch >= downFromDegrees) return region::down;
  if (std::abs(head.yaw) <= audienceHalfWidthDegrees && head.pitch > -downFromDegrees)
    return region::audience;
  return region::elsewhere;
}

std::string boothRegion(HeadDirection head) {
  if (looksAtNotes(head.pitch)) return region::notes;
  if (std::abs(head.yaw) <= stageHalfWidthDegrees && head.pitch > stageTopDegrees)
    return region::stage;
  return region::elsewhere;
}

void GazeTrack::sample(double at, const std::string& region) {
  // A time before the last span's start is dropped, which keeps the spans in order and no length
  // negative.
  if (!std::isfinite(at) || (!spans_.empty() && at < spans_.back().start)) return;
  if (!spans_.empty()) {
    spans_.back().end = at;
    if (spans_.back().region == region) return;
    // A span that got no time before the region changed is replaced, so of two samples at one
    // moment the later wins.
    if (spans_.back().end == spans_.back().start) spans_.pop_back();
  }
  spans_.push_back({at, at, region});
}

std::vector<GazeSpan> GazeTrack::spans(double end) const {
  std::vector<GazeSpan> out = spans_;
  if (!out.empty()) out.back().end = std::max(out.back().end, end);
  return out;
}

GazeFigures gazeFigures(std::span<const GazeSpan> spans, GazeRoom room) {
  GazeFigures out;
  double total = 0;
  for (const GazeSpan& s : spans) total += s.end - s.start;
  // Without any time there is nothing to divide by. Otherwise a region never looked at is still
  // listed, with a share of 0.
  if (total <= 0) return out;
  for (const std::string& name : regionsOf(room)) {
    double time = 0;
    for (const GazeSpan& s : spans)
      if (s.region == name) time += s.end - s.start;
    out.shares.push_back({name, time / total});
  }
  return out;
}

}  // namespace rehearse::report
