#pragma once
// The report's timeline as a picture the app shows like any other: the source's speech and
// the user's as two lanes of bars over the recording's time, the user's pauses marked under
// their lane, the voice's loudness and pitch, where a VR practice's speaker looked, and the
// time axis's ticks, whose labels the panel sets under the picture.
#include <string>
#include <vector>

#include "platform/texture.h"
#include "report/practice_report.h"

namespace rehearse::report {

TexturePtr drawTimeline(const Report& report, int width, int height);

struct AxisTick {
  double seconds = 0;
  std::string label;  // "0:30", "1:00"
  bool operator==(const AxisTick&) const = default;
};
// Round times from 0 to the recording's length, at most `most` of them, 0 always the first.
std::vector<AxisTick> timeAxis(double length, int most = 7);

}  // namespace rehearse::report
