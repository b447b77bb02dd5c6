#pragma once
// Audio playback: one voice per audio source, playing a clip from a position.
#include <memory>

#include "platform/audio_clip.h"

namespace rehearse {

class AudioVoice {
 public:
  virtual ~AudioVoice() = default;
  virtual void play(AudioClipPtr clip, double fromSeconds) = 0;
  virtual void pause() = 0;
  virtual void stop() = 0;
  virtual bool isPlaying() const = 0;
  virtual double time() const = 0;
  virtual void setVolume(float volume) = 0;
};

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  virtual std::unique_ptr<AudioVoice> createVoice() = 0;
};

}  // namespace rehearse
