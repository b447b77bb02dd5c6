#include "report/voice_activity.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "report/voice_track.h"

namespace rehearse::report {
namespace {

// A frame this far over the noise floor is speech.
constexpr double speechOverFloorDb = 10;
// The floor is the level that this share of frames stays under: the quieter moments of a
// recording, which a practice always has between phrases.
constexpr double floorQuantile = 0.1;
// Shorter sounds are clicks and breaths, not speech.
constexpr double shortestSpeechSeconds = 0.05;

double noiseFloor(std::span<const double> levels) {
  std::vector<double> sorted(levels.begin(), levels.end());
  auto at = sorted.begin() + std::ptrdiff_t(floorQuantile * double(sorted.size() - 1));
  std::nth_element(sorted.begin(), at, sorted.end());
  return *at;
}

std::vector<Span> runsAbove(std::span<const double> levels, double threshold) {
  std::vector<Span> runs;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    if (levels[i] < threshold) continue;
    double at = double(i) * frameSeconds;
    if (!runs.empty() && std::abs(runs.back().end - at) < frameSeconds / 2)
      runs.back().end = at + frameSeconds;
    else
      runs.push_back({at, at + frameSeconds});
  }
  return runs;
}

// A frame that speech only touches counts as speech, so a silence looks up to two frames
// shorter than it is; a gap within that of a pause is one.
constexpr double shortestPauseSeen = minPauseSeconds - 1.5 * frameSeconds;

std::vector<Span> closeShortGaps(const std::vector<Span>& runs) {
  std::vector<Span> merged;
  for (const Span& run : runs) {
    if (!merged.empty() && run.start - merged.back().end < shortestPauseSeen)
      merged.back().end = run.end;
    else
      merged.push_back(run);
  }
  return merged;
}

}  // namespace

std::vector<double> frameLevels(const AudioClip& clip) {
  VoiceTrack levels(clip.frequency, clip.channels, false);
  readInBlocks(clip, 0, clip.sampleCount(), std::size_t(1) << 16,
               [&levels](std::span<const float> block) { levels.feed(block); });
  return levels.levels();
}

std::vector<Span> detectSpeech(std::span<const double> levels) {
  if (levels.empty()) return {};
  double threshold = std::max(noiseFloor(levels) + speechOverFloorDb, quietestSpeechDb);
  std::vector<Span> speech = closeShortGaps(runsAbove(levels, threshold));
  std::erase_if(speech, [](const Span& s) { return s.length() < shortestSpeechSeconds; });
  return speech;
}

std::vector<Span> detectSpeech(const AudioClip& clip) {
  std::vector<double> levels = frameLevels(clip);
  return detectSpeech(levels);
}

}  // namespace rehearse::report
