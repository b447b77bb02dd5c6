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
  // Goes on after pause() from where it stopped, on the same output stream: starting a new one
  // there would open the device again, which costs a phone's audio path its start-up latency.
  // False when the voice is not paused.
  virtual bool resume() = 0;
  virtual void stop() = 0;
  virtual bool isPlaying() const = 0;
  virtual double time() const = 0;
  virtual void setVolume(float volume) = 0;
  // A voice that ignores the listener's volume plays at its own volume only.
  virtual void setIgnoreListenerVolume(bool ignore) = 0;
};

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  virtual std::unique_ptr<AudioVoice> createVoice() = 0;
  // The listener's volume, 0 to 1, scales every voice except those that ignore it; a change
  // reaches the voices that are playing.
  virtual void setListenerVolume(float volume) = 0;
  virtual float listenerVolume() const = 0;
};

}  // namespace rehearse
