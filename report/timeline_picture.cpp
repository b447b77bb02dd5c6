#include "report/timeline_picture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace rehearse::report {
namespace {

using Rgba = std::array<std::uint8_t, 4>;
constexpr Rgba background{255, 255, 255, 255};
constexpr Rgba laneColour{236, 239, 244, 255};
constexpr Rgba tickColour{190, 196, 206, 255};
constexpr Rgba sourceColour{58, 110, 190, 255};
constexpr Rgba speechColour{46, 160, 100, 255};
constexpr Rgba pauseColour{214, 84, 60, 255};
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
  Lane source{h / 10, h * 4 / 10}, speech{h * 5 / 10, h * 8 / 10},
      pauses{h * 8 / 10 + 2, h * 9 / 10};
  canvas.fill(0, source.top, texture->width, source.bottom, laneColour);
  canvas.fill(0, speech.top, texture->width, speech.bottom, laneColour);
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
  return texture;
}

}  // namespace rehearse::report
