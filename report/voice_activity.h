#pragma once
// Where a recording holds speech: energy in 10 ms frames against a noise floor that the
// recording itself gives, so a quiet room and a noisy one are judged alike. A silence shorter
// than a pause belongs to the speech around it (the gaps between words and inside them).
#include <span>
#include <vector>

#include "platform/audio_clip.h"

namespace rehearse::report {

constexpr double frameSeconds = 0.01;
// Below this a frame is silence whatever the floor: a digitally silent recording would
// otherwise take its faintest hiss for speech.
constexpr double quietestSpeechDb = -55;
// The shortest silence between speech that counts as a pause.
constexpr double minPauseSeconds = 0.25;

struct Span {
  double start = 0;  // seconds
  double end = 0;
  double length() const { return end - start; }
  bool operator==(const Span&) const = default;
};

// Level in dB of full scale of each 10 ms frame, the channels mixed; the last part frame
// counts as a frame of its own.
std::vector<double> frameLevels(const AudioClip& clip);

// The stretches of speech, in order, none closer to the next than a pause.
std::vector<Span> detectSpeech(const AudioClip& clip);
std::vector<Span> detectSpeech(std::span<const double> levels);

}  // namespace rehearse::report
