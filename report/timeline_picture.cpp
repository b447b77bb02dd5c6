#include "report/timeline_picture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "report/figure_ranges.h"
#include "report/picture_canvas.h"

namespace rehearse::report {
namespace {

const Rgba background = tokenColour("colour.surface");
const Rgba laneColour = tokenColour("colour.reportLane");
const Rgba tickColour = tokenColour("colour.reportTick");
const Rgba axisColour = tokenColour("colour.textMuted");
const Rgba sourceColour = tokenColour("colour.reportSource");
const Rgba speechColour = tokenColour("colour.reportSpeech");
const Rgba pauseColour = tokenColour("colour.reportPause");

struct Lane {
  int top = 0;
  int bottom = 0;
};

// A report read from a file may hold any time, so a column is kept on the picture (and a
// pixel either side) before it becomes an int.
int column(double x, int width) { return int(std::clamp(x, -1.0, double(width) + 1)); }

// A bar is at least a pixel wide, so a short phrase on a long recording still shows.
void bars(Canvas& canvas, const std::vector<Span>& spans, double length, Lane lane,
          const Rgba& colour) {
  double scale = canvas.t.width / length;
  for (const Span& s : spans) {
    int x0 = column(std::floor(s.start * scale), canvas.t.width);
    int x1 = std::max(x0 + 1, column(std::ceil(s.end * scale), canvas.t.width));
    canvas.fill(x0, lane.top, x1, lane.bottom, colour);
  }
}

double shownLength(const Report& report) {
  return std::isfinite(report.length) ? std::max(report.length, 1.0) : 1.0;
}

// The axis runs along the bottom: a line and a short mark at each tick, with a faint line
// up through the lanes.
void axis(Canvas& canvas, double length, Lane lane) {
  int w = canvas.t.width;
  canvas.fill(0, lane.top, w, lane.top + 2, axisColour);
  for (const AxisTick& tick : timeAxis(length)) {
    int x = std::min(w - 2, int(tick.seconds * w / length));
    canvas.fill(x, 0, x + 1, lane.top, tickColour);
    canvas.fill(x, lane.top, x + 2, lane.bottom, axisColour);
  }
}

}  // namespace

std::vector<AxisTick> timeAxis(double length, int most) {
  if (!std::isfinite(length) || length <= 0 || most < 2) return {{0, "0:00"}};
  constexpr std::array<double, 12> steps{1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 900, 1800};
  double step = steps.back();
  for (double s : steps)
    if (length / s < most) {
      step = s;
      break;
    }
  std::vector<AxisTick> ticks;
  for (int i = 0; i * step <= length && int(ticks.size()) < most; ++i) {
    int seconds = int(i * step);
    char label[16];
    std::snprintf(label, sizeof label, "%d:%02d", seconds / 60, seconds % 60);
    ticks.push_back({double(seconds), label});
  }
  return ticks;
}

TexturePtr drawTimeline(const Report& report, int width, int height) {
  TexturePtr texture = blankTexture(width, height, "report:" + report.id, background);
  Canvas canvas{*texture};
  int h = texture->height;
  Lane source{h * 6 / 100, h * 36 / 100}, speech{h * 44 / 100, h * 74 / 100},
      pauses{h * 74 / 100 + 2, h * 84 / 100}, ticks{h * 90 / 100, h};
  canvas.fill(0, source.top, texture->width, source.bottom, laneColour);
  canvas.fill(0, speech.top, texture->width, speech.bottom, laneColour);
  double length = shownLength(report);
  axis(canvas, length, ticks);
  bars(canvas, report.source, length, source, sourceColour);
  bars(canvas, report.speech, length, speech, speechColour);
  bars(canvas, pausesOf(report.speech), length, pauses, pauseColour);
  return texture;
}

}  // namespace rehearse::report
