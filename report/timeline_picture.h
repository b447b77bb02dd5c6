#pragma once
// The report's timeline as a picture the app shows like any other: the source's speech and
// the user's as two lanes of bars over the recording's time, the user's pauses marked under
// their lane, the voice's loudness and pitch, where a VR practice's speaker looked, and a tick
// every ten seconds.
#include "platform/texture.h"
#include "report/practice_report.h"

namespace rehearse::report {

TexturePtr drawTimeline(const Report& report, int width, int height);

}  // namespace rehearse::report
