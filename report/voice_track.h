#pragma once
// How the voice sounded, worked out as the samples arrive: every 10 ms frame's loudness (RMS
// in dB of full scale, the channels mixed) and, where the frame is voiced, its fundamental
// frequency. The pitch is found with YIN (de Cheveigné and Kawahara, 2002) on the signal
// brought down to about 4 kHz, which keeps the first harmonics of any speaking voice and makes
// YIN's work over a window some 140 times less than at 44.1 kHz.
#include <cstddef>
#include <span>
#include <vector>

#include "report/practice_report.h"

namespace rehearse::report {

// The speaking voice lies within this; a frame whose period is outside is not voiced.
constexpr double lowestPitchHz = 60;
constexpr double highestPitchHz = 450;
// A standard deviation of the pitch under this over the speaking time is a monotone voice:
// about 12 % of the median frequency, where lively speech varies by 3 semitones and more.
constexpr double monotoneBelowSemitones = 2.0;

class VoiceTrack {
 public:
  // Without the pitch, a track of the levels alone.
  VoiceTrack(int frequency, int channels, bool withPitch = true);

  // Interleaved samples as they arrive, in blocks of any length.
  void feed(std::span<const float> samples);

  // Per frame, in order; the part frame at the end counts for the loudness, as for the
  // speech detection, and is never voiced.
  std::vector<double> levels() const;
  // Hz, 0 where the frame is not voiced (or its window runs past the samples fed).
  std::vector<double> pitches() const;

  // The figures over the speech the levels hold.
  VoiceFigures figures() const;

 private:
  void feedMono(std::span<const float> mono);
  void feedLevels(std::span<const float> mono);
  void feedDecimation(std::span<const float> mono);
  bool pitchOfNextFrame();
  double yinPitch(const float* window);

  std::size_t frameLength_;
  std::size_t channels_;
  std::size_t firstStep_;   // input samples to a block mean
  std::size_t decimation_;  // input samples to a decimated one
  double decimatedRate_;
  std::vector<float> lowPass_;  // taps on the block means, a multiple of four long
  std::size_t window_;          // YIN's integration window, in decimated samples
  std::size_t minLag_;
  std::size_t maxLag_;
  bool withPitch_;

  // Partly filled mixed frame and decimation block.
  std::size_t channelAt_ = 0;
  double mixed_ = 0;
  double frameSum_ = 0;
  std::size_t frameFill_ = 0;
  float blockSum_ = 0;
  std::size_t blockFill_ = 0;

  std::vector<float> mono_;  // a block of mixed samples
  std::vector<double> levels_;
  std::vector<float> means_;      // block means the low-pass has still to reach
  std::vector<float> decimated_;  // from decimatedStart_ on
  std::size_t decimatedStart_ = 0;
  std::vector<double> pitches_;
  std::vector<float> windowCopy_;  // a window with room past its last lag
  std::vector<float> difference_;
};

// Pitch and loudness over the frames in `speech` (seconds on the frames' clock).
VoiceFigures voiceFigures(std::span<const double> levels, std::span<const double> pitches,
                          std::span<const Span> speech);

// The voice for the timeline: one point every voiceLaneSeconds, the median pitch of its
// voiced frames (0 for none) and the mean loudness of its frames.
// A tenth of a hertz or a decibel is finer than the picture shows; the report file keeps the
// lane so, and the report shown is the one kept.
constexpr double voiceLaneSeconds = 0.2;
double tenths(double value);
std::vector<VoicePoint> voiceLane(std::span<const double> levels, std::span<const double> pitches);

}  // namespace rehearse::report
