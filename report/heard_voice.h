#pragma once
// What a report needs of a recording's sound (HeardVoice), worked out as its samples arrive. A
// capture is heard while it records and a saved recording is read back from its file, a block
// at a time, so working a report out never holds a recording whole.
#include <cstddef>
#include <span>
#include <vector>

#include "platform/audio_clip.h"
#include "report/voice_track.h"

namespace rehearse::report {

class VoiceHearing {
 public:
  VoiceHearing(int frequency, int channels);
  // Interleaved samples as they arrive, in blocks of whole frames.
  void feed(std::span<const float> samples);
  std::size_t frames() const { return samples_ / channels_; }
  HeardVoice heard() const;

 private:
  VoiceTrack track_;
  int frequency_;
  std::size_t channels_;
  std::size_t samples_ = 0;
};

// A clip held in memory, heard from its start to its end.
HeardVoice hearClip(const AudioClip& clip);

}  // namespace rehearse::report
