#pragma once
// Where the speaker looks, sampled by the VR practice scenes every frame their capture runs:
// the head's direction against the room's front (the recentring anchor), what the gaze ray
// meets, and the time on the recording's clock. The spans go beside the recording for the
// report, as the voice track's speech does.
#include <optional>
#include <vector>

#include "report/gaze.h"

namespace rehearse {

class Component;
class Object;

// The camera's view against the horizontal direction from it to the anchor; straight ahead
// without an anchor.
report::HeadDirection headDirection(const Object& camera, const Object* anchor);
// Whether the camera's view ray meets a quad (the unit quad scaled and placed with its object).
bool viewMeets(const Object& camera, const Object& quad);
// Seconds the owner's recording manager has captured, while its capture runs.
std::optional<double> captureTime(const Component& owner);
// The anchor of the camera's recentring, if it has one.
const Object* roomFront(const Object* camera);

struct GazeSampling {
  report::GazeRoom room;
  report::GazeTrack track;
  double last = 0;  // the capture time of the last sample

  // A sample at the owner's capture time, if it captures.
  void sample(const Component& owner, const std::string& region);
  // Beside the recording: the spans up to the last sample; logged when it cannot be written.
  void keep(const Component& owner) const;
};

}  // namespace rehearse
