/*
 * Gathers reports into groups by exercise, turns each group's headline figures into series of
 * values, and draws a series as a chart. progressGroups reads the values through figureOf and the
 * ranges through aimFor, and each ProgressSeries it makes carries all the data drawProgressChart
 * needs. The colours are shared by all charts and looked up once, when the program's globals are
 * set up.
 */
#include "report/progress.h"

#include <algorithm>
#include <cmath>

#include "report/picture_canvas.h"

namespace rehearse::report {
namespace {

const Rgba background = tokenColour("colour.surface");
const Rgba aimColour = tokenColour("colour.reportAim");
const Rgba gridColour = tokenColour("colour.reportTick");
const Rgba lineColour = tokenColour("colour.reportLine");
const Rgba newestColour = tokenColour("colour.text");

bool sameGroup(const ProgressGroup& g, const Report& r) {
  return g.speaking == (r.kind == PracticeKind::SpeakingVR) && g.module == r.module &&
         g.exercise == r.exercise;
}

}  // namespace

std::vector<ProgressGroup> progressGroups(std::span<const Report> newestFirst, std::size_t last) {
  std::vector<ProgressGroup> groups;
  // Runs parallel to groups: the reports at an index belong to the group at that index, so both
  // must grow together. The pointers refer into the caller's span.
  std::vector<std::vector<const Report*>> members;
  for (const Report& r : newestFirst) {
    auto at = std::find_if(groups.begin(), groups.end(),
                           [&](const ProgressGroup& g) { return sameGroup(g, r); });
    if (at == groups.end()) {
      groups.push_back({r.kind == PracticeKind::SpeakingVR, r.module, r.exercise, {}, 0});
      members.emplace_back();
      at = groups.end() - 1;
    }
    auto& taken = members[std::size_t(at - groups.begin())];
    // As the reports come newest first, a full group turns away the older ones.
    if (taken.size() < last) taken.push_back(&r);
  }
  for (std::size_t i = 0; i < groups.size(); ++i) {
    ProgressGroup& g = groups[i];
    g.practices = members[i].size();
    // NonVR stands for both interpreting kinds here, since headlineFigures and aimFor treat them
    // alike.
    PracticeKind kind = g.speaking ? PracticeKind::SpeakingVR : PracticeKind::NonVR;
    for (Figure f : headlineFigures(kind)) {
      ProgressSeries series{f, aimFor(f, kind), {}};
      // Walking the members backwards turns newest first into the oldest first order of the
      // series.
      for (auto r = members[i].rbegin(); r != members[i].rend(); ++r)
        if (auto value = figureOf(**r, f)) series.values.push_back(*value);
      if (!series.values.empty()) g.series.push_back(std::move(series));
    }
  }
  return groups;
}

// The vertical scale holds the values and the aim, with a margin, so the band always shows and
// a value far outside it still lands on the picture.
TexturePtr drawProgressChart(const ProgressSeries& series, int width, int height) {
  TexturePtr texture = blankTexture(width, height, "progress", background);
  Canvas canvas{*texture};
  const int w = texture->width, h = texture->height, pad = std::max(6, h / 12);
  double low = series.aim.low, high = series.aim.high;
  for (double v : series.values)
    if (std::isfinite(v)) low = std::min(low, v), high = std::max(high, v);
  // The floor of 0.5 keeps the scale from having no height, which y would divide by. For an aim of
  // 0 to 3 with values inside it, 12% is only 0.36, so the margin is 0.5 and the scale runs from 0
  // to 3.5.
  double margin = std::max((high - low) * 0.12, 0.5);
  low = std::max(0.0, low - margin), high += margin;
  // Rows count downwards, so the highest value lands at pad and the lowest at h - pad.
  auto y = [&](double v) { return pad + (high - v) / (high - low) * (h - 2 * pad); };
  canvas.fill(0, int(y(series.aim.high)), w, int(std::ceil(y(series.aim.low))), aimColour);
  canvas.fill(0, h - pad, w, h - pad + 1, gridColour);
  const std::size_t n = series.values.size();
  auto x = [&](std::size_t i) {
    // A single value has no spacing to work out and sits in the middle.
    return n > 1 ? pad + double(i) * (w - 2 * pad) / double(n - 1) : w / 2.0;
  };
  const int thick = std::max(3, h / 40);
  for (std::size_t i = 1; i < n; ++i)
    canvas.line(x(i - 1), y(series.values[i - 1]), x(i), y(series.values[i]), thick, lineColour);
  // Dots come after the lines so that they cover the joints, with the newest one larger and in its
  // own colour.
  for (std::size_t i = 0; i < n; ++i)
    canvas.dot(x(i), y(series.values[i]), i + 1 == n ? thick * 4 : thick * 3,
               i + 1 == n ? newestColour : lineColour);
  return texture;
}

}  // namespace rehearse::report
