#pragma once
// "My reports": the last practices of each exercise (interpreting) or practice (public
// speaking), each headline figure as a small line chart, oldest on the left, with the range
// to aim for shaded.
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "platform/texture.h"
#include "report/figure_ranges.h"

namespace rehearse::report {

constexpr std::size_t progressPractices = 10;

struct ProgressSeries {
  Figure figure = Figure::Pace;
  AimRange aim;
  std::vector<double> values;  // oldest first; practices without the figure left out
  bool operator==(const ProgressSeries&) const = default;
};

struct ProgressGroup {
  bool speaking = false;  // a public-speaking practice; otherwise an interpreting exercise
  int module = 0;
  std::string exercise;
  std::vector<ProgressSeries> series;  // only figures with at least one value
  std::size_t practices = 0;           // reports of the group taken, at most `last`
  bool operator==(const ProgressGroup&) const = default;
};

// From reports listed newest first; the group practised last comes first. A non-VR and a VR
// practice of one exercise are the same exercise.
std::vector<ProgressGroup> progressGroups(std::span<const Report> newestFirst,
                                          std::size_t last = progressPractices);

TexturePtr drawProgressChart(const ProgressSeries& series, int width, int height);

}  // namespace rehearse::report
