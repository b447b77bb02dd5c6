#include "report/timeline_picture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "report/figure_ranges.h"
#include "report/picture_canvas.h"
#include "report/voice_track.h"

#include "report/voice_track.h"

namespace rehearse::report {
namespace {

const Rgba background = tokenColour("colour.surface");
const Rgba laneColour = tokenColour("colour.reportLane");
const Rgba tickColour = tokenColour("colour.reportTick");
const Rgba axisColour = tokenColour("colour.textMuted");
const Rgba sourceColour = tokenColour("colour.reportSource");
const Rgba speechColour = tokenColour("colour.reportSpeech");
const Rgba pauseColour = tokenColour("colour.reportPause");
const Rgba loudnessColour = tokenColour("colour.reportLoudness");
const Rgba pitchColour = tokenColour("colour.reportPitch");
// The lane shows the loudness from this up to full scale, and the pitch this far either side
// of the talk's median.
constexpr double quietestShownDb = -60;
constexpr double pitchShownSemitones = 12;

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

// Each region its own colour, the same in every report; a region from a newer version grey.
Rgba gazeColour(const std::string& region) {
  if (region == "audience" || region == "stage") return tokenColour("colour.reportSpeech");
  if (region == "slides" || region == "notes") return tokenColour("colour.reportSource");
  if (region == "down") return tokenColour("colour.reportDown");
  return tokenColour("colour.reportElsewhere");
}

// The loudness rises from the lane's foot; the pitch is a dot a few pixels high, where voiced.
void voiceLane(Canvas& canvas, const Report& report, double length, Lane lane) {
  if (report.voiceLane.empty()) return;
  double scale = canvas.t.width / length;
  double median = report.voice && report.voice->pitchMedianHz > 0 ? report.voice->pitchMedianHz
                                                                  : 0;
  int height = lane.bottom - lane.top;
  for (std::size_t i = 0; i < report.voiceLane.size(); ++i) {
    const VoicePoint& p = report.voiceLane[i];
    double t = double(i) * voiceLaneSeconds;
    int x0 = column(std::floor(t * scale), canvas.t.width);
    int x1 = std::max(x0 + 1, column(std::ceil((t + voiceLaneSeconds) * scale), canvas.t.width));
    double loud = std::clamp((p.loudnessDbfs - quietestShownDb) / -quietestShownDb, 0.0, 1.0);
    if (!std::isfinite(loud)) continue;
    canvas.fill(x0, lane.bottom - int(loud * height), x1, lane.bottom, loudnessColour);
    if (median <= 0 || !(p.pitchHz > 0)) continue;
    double tones = std::clamp(12 * std::log2(p.pitchHz / median), -pitchShownSemitones,
                              pitchShownSemitones);
    int y = lane.top + int((pitchShownSemitones - tones) / (2 * pitchShownSemitones) * (height - 3));
    canvas.fill(x0, y, x1, y + 3, pitchColour);
  }
}

void gazeLane(Canvas& canvas, const Report& report, double length, Lane lane) {
  double scale = canvas.t.width / length;
  for (const GazeSpan& s : report.gazeLane) {
    int x0 = column(std::floor(s.start * scale), canvas.t.width);
    int x1 = std::max(x0 + 1, column(std::ceil(s.end * scale), canvas.t.width));
    canvas.fill(x0, lane.top, x1, lane.bottom, gazeColour(s.region));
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
  Lane source{h * 4 / 100, h * 20 / 100}, speech{h * 24 / 100, h * 40 / 100},
      pauses{h * 40 / 100 + 2, h * 46 / 100}, voice{h * 50 / 100, h * 70 / 100},
      gaze{h * 74 / 100, h * 86 / 100}, ticks{h * 90 / 100, h};
  for (Lane lane : {source, speech, voice, gaze})
    canvas.fill(0, lane.top, texture->width, lane.bottom, laneColour);
  double length = shownLength(report);
  axis(canvas, length, ticks);
  bars(canvas, report.source, length, source, sourceColour);
  bars(canvas, report.speech, length, speech, speechColour);
  bars(canvas, pausesOf(report.speech), length, pauses, pauseColour);
  voiceLane(canvas, report, length, voice);
  gazeLane(canvas, report, length, gaze);
  return texture;
}

}  // namespace rehearse::report
