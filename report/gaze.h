#pragma once
// Where the speaker looked in a VR room: the head's direction sampled every frame of the
// recording, each sample put in a region of the room, kept as spans of one region on the
// recording's clock, and the share of the sampled talk each region had.
#include <span>
#include <string>
#include <vector>

#include "report/practice_report.h"

namespace rehearse::report {

namespace region {
inline const std::string audience = "audience";
inline const std::string slides = "slides";
inline const std::string down = "down";
inline const std::string stage = "stage";
inline const std::string notes = "notes";
inline const std::string elsewhere = "elsewhere";
}  // namespace region

enum class GazeRoom { Speaking, Booth };
// In the order the report lists them.
const std::vector<std::string>& regionsOf(GazeRoom room);

// The head's direction in degrees: turned right of the room's front (-180 to 180), and
// below the horizon (-90 to 90, positive looking down, as the viewer's pitch is).
struct HeadDirection {
  double yaw = 0;
  double pitch = 0;
};

// The audience fills the front of the speaking room, beyond the slide monitors, which the
// gaze ray meets first; looking this far down is at the floor or the lectern.
constexpr double audienceHalfWidthDegrees = 60;
constexpr double downFromDegrees = 30;
// Down from here the interpreter's note-taking view shows, up to straight down.
constexpr double notesFromDegrees = 45;
constexpr double notesToDegrees = 90;
// The speaker's stage ahead of the booth's window.
constexpr double stageHalfWidthDegrees = 45;
constexpr double stageTopDegrees = -30;

// Whether a viewer's pitch (the camera's angle about x, in any turn) is on the notes.
bool looksAtNotes(double pitchDegrees);
std::string speakingRegion(HeadDirection head, bool onSlides);
std::string boothRegion(HeadDirection head);

// The samples of one recording, in time order.
class GazeTrack {
 public:
  // From `at` (seconds on the recording's clock) the gaze is on `region` until the next sample.
  void sample(double at, const std::string& region);
  // The spans so far; the last sample's lasts until `end`.
  std::vector<GazeSpan> spans(double end) const;
  bool empty() const { return spans_.empty(); }

 private:
  std::vector<GazeSpan> spans_;
};

// Each of the room's regions with its share of the time the spans cover, in the room's order;
// none without spans.
GazeFigures gazeFigures(std::span<const GazeSpan> spans, GazeRoom room);

}  // namespace rehearse::report
