#include "report/timeline_picture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "report/voice_track.h"

namespace rehearse::report {
namespace {

using Rgba = std::array<std::uint8_t, 4>;
constexpr Rgba background{255, 255, 255, 255};
constexpr Rgba laneColour{236, 239, 244, 255};
constexpr Rgba tickColour{190, 196, 206, 255};
constexpr Rgba sourceColour{58, 110, 190, 255};
constexpr Rgba speechColour{46, 160, 100, 255};
constexpr Rgba pauseColour{214, 84, 60, 255};
constexpr Rgba loudnessColour{200, 214, 236, 255};
constexpr Rgba pitchColour{40, 62, 120, 255};
// The lane shows the loudness from this up to full scale, and the pitch this far either side
// of the talk's median.
constexpr double quietestShownDb = -60;
constexpr double pitchShownSemitones = 12;
constexpr double tickSeconds = 10;

struct Canvas {
  Texture& t;
  void fill(int x0, int y0, int x1, int y1, const Rgba& c) {
    x0 = std::clamp(x0, 0, t.width), x1 = std::clamp(x1, 0, t.width);
    y0 = std::clamp(y0, 0, t.height), y1 = std::clamp(y1, 0, t.height);
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        std::copy(c.begin(), c.end(), t.rgba.begin() + (std::ptrdiff_t(y) * t.width + x) * 4);
  }
};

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

std::vector<Span> pausesOf(const std::vector<Span>& speech) {
  std::vector<Span> out;
  for (std::size_t i = 1; i < speech.size(); ++i)
    out.push_back({speech[i - 1].end, speech[i].start});
  return out;
}

// Each region its own colour, the same in every report; a region from a newer version grey.
Rgba gazeColour(const std::string& region) {
  if (region == "audience" || region == "stage") return {46, 160, 100, 255};
  if (region == "slides" || region == "notes") return {58, 110, 190, 255};
  if (region == "down") return {224, 160, 40, 255};
  return {170, 176, 186, 255};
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

}  // namespace

TexturePtr drawTimeline(const Report& report, int width, int height) {
  auto texture = std::make_shared<Texture>();
  texture->width = std::max(1, width);
  texture->height = std::max(1, height);
  texture->rgba.resize(std::size_t(texture->width) * texture->height * 4);
  texture->source = "report:" + report.id;
  Canvas canvas{*texture};
  canvas.fill(0, 0, texture->width, texture->height, background);
  int h = texture->height;
  Lane source{h * 4 / 100, h * 22 / 100}, speech{h * 27 / 100, h * 45 / 100},
      pauses{h * 45 / 100 + 2, h * 51 / 100}, voice{h * 56 / 100, h * 78 / 100},
      gaze{h * 83 / 100, h * 96 / 100};
  for (Lane lane : {source, speech, voice, gaze})
    canvas.fill(0, lane.top, texture->width, lane.bottom, laneColour);
  double length = std::isfinite(report.length) ? std::max(report.length, 1.0) : 1.0;
  // Ticks closer than a few pixels would only grey the picture (and a length from a file
  // could ask for billions of them).
  if (length / tickSeconds < texture->width / 4.0)
    for (double t = tickSeconds; t < length; t += tickSeconds) {
      int x = int(t * texture->width / length);
      canvas.fill(x, 0, x + 1, h, tickColour);
    }
  bars(canvas, report.source, length, source, sourceColour);
  bars(canvas, report.speech, length, speech, speechColour);
  bars(canvas, pausesOf(report.speech), length, pauses, pauseColour);
  voiceLane(canvas, report, length, voice);
  gazeLane(canvas, report, length, gaze);
  return texture;
}

}  // namespace rehearse::report
